// Shared pieces of the tutorial drawings.
import type { ComponentChildren } from 'preact';

export const HIGHLIGHT = '#ffd24a';
export const FONT = 'Segoe UI, sans-serif';

// One drawing: 320 × 190, marked as an image named by `label`.
export function Illustration({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <svg class="illus" viewBox="0 0 320 190" role="img" aria-label={label} xmlns="http://www.w3.org/2000/svg">
      {children}
    </svg>
  );
}

// Text in the drawings' default style; `size`, `weight` and `fill` change it.
export function Label(props: {
  x: number;
  y: number;
  children: ComponentChildren;
  size?: number;
  weight?: number;
  fill?: string;
  anchor?: 'start' | 'middle' | 'end';
  spacing?: number;
}) {
  return (
    <text
      x={props.x}
      y={props.y}
      font-family={FONT}
      font-size={props.size ?? 11}
      font-weight={props.weight ?? 400}
      fill={props.fill ?? '#cfd8f5'}
      text-anchor={props.anchor ?? 'start'}
      letter-spacing={props.spacing}
    >
      {props.children}
    </text>
  );
}

// A television outline with its screen and a two-bar stand; the screen's content goes inside.
export function TvFrame({ children }: { children?: ComponentChildren }) {
  return (
    <g>
      <rect x={6} y={6} width={308} height={162} rx={10} fill="#0a0f22" stroke="#3a4678" stroke-width={4} />
      <rect x={14} y={14} width={292} height={146} rx={4} fill="#161d3c" />
      <rect x={130} y={170} width={60} height={8} rx={2} fill="#3a4678" />
      <rect x={110} y={178} width={100} height={6} rx={3} fill="#2a3358" />
      {children}
    </g>
  );
}

// Four app tiles in the store's colours.
export function AppTiles({ y }: { y: number }) {
  const colours = ['#e0455e', '#1f9d6b', '#4f6df5', '#d9a21b'];
  return (
    <g opacity={0.45}>
      {colours.map((c, i) => (
        <rect key={c} x={34 + i * 66} y={y} width={52} height={40} rx={6} fill={c} />
      ))}
    </g>
  );
}

// A green switch, knob on the right, labelled ON.
export function OnSwitch({ x, y }: { x: number; y: number }) {
  return (
    <g>
      <rect x={x} y={y} width={44} height={22} rx={11} fill="#1f9d6b" stroke={HIGHLIGHT} stroke-width={2} />
      <circle cx={x + 33} cy={y + 11} r={8} fill="#ffffff" />
      <Label x={x + 52} y={y + 15} weight={700}>
        ON
      </Label>
    </g>
  );
}

// A computer and a television on one Wi-Fi network.
export function NetworkArt({ label, tvName }: { label: string; tvName: string }) {
  const tvLabelX = tvName.length > 6 ? 212 : 228;
  return (
    <Illustration label={label}>
      <path d="M136 52 a34 34 0 0 1 48 0" fill="none" stroke={HIGHLIGHT} stroke-width={4} stroke-linecap="round" />
      <path d="M146 62 a20 20 0 0 1 28 0" fill="none" stroke={HIGHLIGHT} stroke-width={4} stroke-linecap="round" />
      <circle cx={160} cy={72} r={4} fill={HIGHLIGHT} />
      <Label x={160} y={30} weight={700} fill={HIGHLIGHT} anchor="middle">
        Wi-Fi
      </Label>
      <rect x={24} y={84} width={84} height={56} rx={4} fill="#161d3c" stroke="#3a4678" stroke-width={3} />
      <rect x={50} y={142} width={32} height={6} rx={2} fill="#3a4678" />
      <rect x={38} y={148} width={56} height={6} rx={3} fill="#161d3c" stroke="#3a4678" stroke-width={2} />
      <Label x={66} y={174} weight={700} anchor="middle">
        PC
      </Label>
      <rect x={206} y={78} width={100} height={64} rx={6} fill="#161d3c" stroke="#3a4678" stroke-width={3} />
      <rect x={244} y={144} width={24} height={8} rx={2} fill="#3a4678" />
      <Label x={tvLabelX} y={174} weight={700}>
        {tvName}
      </Label>
      <line x1={112} y1={112} x2={202} y2={112} stroke={HIGHLIGHT} stroke-width={3} stroke-dasharray="6 5" />
    </Illustration>
  );
}
