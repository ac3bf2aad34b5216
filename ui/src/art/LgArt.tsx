// The five drawings of the LG preparation tutorial.
import { AppTiles, HIGHLIGHT, Illustration, Label, NetworkArt, OnSwitch, TvFrame } from './common';
import { MagnifierIcon, ToolsIcon } from './icons';

export function LgStoreArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <Label x={30} y={38} size={13} weight={700}>
          LG Content Store
        </Label>
        <rect x={30} y={48} width={260} height={22} rx={11} fill="#0d1328" stroke="#3a4678" />
        <MagnifierIcon x={42} y={54} colour="#9aa6c7" />
        <Label x={58} y={63} size={10} fill="#9aa6c7">
          Developer Mode
        </Label>
        <AppTiles y={92} />
        <rect x={92} y={84} width={64} height={56} rx={8} fill="#2d3a78" stroke={HIGHLIGHT} stroke-width={3} />
        <ToolsIcon cx={124} cy={112} background="#2d3a78" />
      </TvFrame>
    </Illustration>
  );
}

export function LgSignInArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <Label x={30} y={38} size={13} weight={700}>
          Developer Mode
        </Label>
        <rect x={60} y={52} width={200} height={24} rx={6} fill="#0d1328" stroke={HIGHLIGHT} stroke-width={2} />
        <Label x={70} y={68} size={10} fill="#9aa6c7">
          tu.correo@ejemplo.com
        </Label>
        <rect x={60} y={84} width={200} height={24} rx={6} fill="#0d1328" stroke="#3a4678" />
        <Label x={70} y={100}>••••••••</Label>
        <rect x={110} y={120} width={100} height={26} rx={13} fill="#4f6df5" />
        <Label x={160} y={137} weight={700} fill="#ffffff" anchor="middle">
          Sign In
        </Label>
      </TvFrame>
    </Illustration>
  );
}

export function LgSwitchesArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <Label x={30} y={38} size={13} weight={700}>
          Developer Mode
        </Label>
        <Label x={40} y={80} size={12}>
          Dev Mode Status
        </Label>
        <OnSwitch x={190} y={64} />
        <Label x={40} y={124} size={12}>
          Key Server
        </Label>
        <OnSwitch x={190} y={108} />
      </TvFrame>
    </Illustration>
  );
}

export function LgKeyArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <Label x={30} y={38} size={13} weight={700}>
          Developer Mode
        </Label>
        <Label x={40} y={80}>IP</Label>
        <rect x={120} y={62} width={150} height={28} rx={6} fill="#2d3a78" stroke={HIGHLIGHT} stroke-width={2} />
        <Label x={195} y={81} size={13} weight={700} anchor="middle">
          192.168.1.25
        </Label>
        <Label x={40} y={124}>Passphrase</Label>
        <rect x={120} y={106} width={150} height={28} rx={6} fill="#2d3a78" stroke={HIGHLIGHT} stroke-width={2} />
        <Label x={195} y={125} size={13} weight={700} anchor="middle">
          A1B2C3
        </Label>
      </TvFrame>
    </Illustration>
  );
}

export function LgNetworkArt({ label }: { label: string }) {
  return <NetworkArt label={label} tvName="TV LG" />;
}

export const lgArt = [LgStoreArt, LgSignInArt, LgSwitchesArt, LgKeyArt, LgNetworkArt];
