// Small pictures inside the drawings, made of shapes: a character from an emoji font would show as
// an empty box on a computer that lacks that font.
import { HIGHLIGHT } from './common';

// A magnifying glass, as at the start of a search field; (x, y) is the lens's top left corner.
export function MagnifierIcon({ x, y, colour }: { x: number; y: number; colour: string }) {
  return (
    <g fill="none" stroke={colour} stroke-linecap="round">
      <circle cx={x + 3.5} cy={y + 3.5} r={3.5} stroke-width={1.5} />
      <line x1={x + 6} y1={y + 6} x2={x + 9.5} y2={y + 9.5} stroke-width={2} />
    </g>
  );
}

// A crossed hammer and wrench, the mark of a developer tool, centred on (cx, cy), about 36 wide.
export function ToolsIcon({ cx, cy, background }: { cx: number; cy: number; background: string }) {
  const metal = '#e6ebff';
  return (
    <g transform={`translate(${cx} ${cy})`}>
      {/* The wrench, from bottom left to top right, its open jaw at the top. */}
      <g transform="rotate(45)">
        <rect x={-2.5} y={-10} width={5} height={24} rx={2.5} fill={metal} />
        <circle cx={0} cy={-12} r={7} fill={metal} />
        <rect x={-2.5} y={-20} width={5} height={8} fill={background} />
      </g>
      {/* The hammer, from bottom right to top left, its head across the handle's end. */}
      <g transform="rotate(-45)">
        <rect x={-2} y={-10} width={4} height={26} rx={2} fill="#c9a36a" />
        <rect x={-9} y={-17} width={18} height={8} rx={1.5} fill={HIGHLIGHT} />
      </g>
    </g>
  );
}
