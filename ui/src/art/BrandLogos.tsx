// The brand logos of the brand-choice cards; decorative, the card names the brand.
export function LgLogo() {
  return (
    <svg class="blogo" viewBox="0 0 120 120" aria-hidden="true" focusable="false">
      <circle cx={60} cy={60} r={54} fill="#a50034" />
      <circle cx={60} cy={60} r={48} fill="none" stroke="#ffffff33" stroke-width={3} />
      <text x={60} y={76} text-anchor="middle" fill="#ffffff" font-size={46} font-weight={800} font-family="Segoe UI, sans-serif">
        LG
      </text>
    </svg>
  );
}

export function SamsungLogo() {
  return (
    <svg class="blogo" viewBox="0 0 120 120" aria-hidden="true" focusable="false">
      <rect x={6} y={30} width={108} height={60} rx={30} fill="#1428a0" />
      <text x={60} y={67} text-anchor="middle" fill="#ffffff" font-size={19} font-weight={800} letter-spacing={1.5} font-family="Segoe UI, sans-serif">
        SAMSUNG
      </text>
    </svg>
  );
}
