// The four drawings of the Samsung preparation tutorial.
import { SAMSUNG_ACCOUNT_SITE, SAMSUNG_DEV_MODE_CODE } from '../product';
import { AppTiles, HIGHLIGHT, Illustration, Label, NetworkArt, OnSwitch, TvFrame } from './common';

export function SamsungAppsArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <Label x={30} y={38} size={13} weight={700}>
          Apps
        </Label>
        <AppTiles y={50} />
        <rect x={70} y={104} width={180} height={40} rx={8} fill="#0d1328" stroke={HIGHLIGHT} stroke-width={3} />
        {SAMSUNG_DEV_MODE_CODE.split('').map((digit, i) => (
          <Label key={i} x={92 + i * 34} y={132} size={22} weight={700} fill={HIGHLIGHT} anchor="middle">
            {digit}
          </Label>
        ))}
      </TvFrame>
    </Illustration>
  );
}

export function SamsungDevModeArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <TvFrame>
        <rect x={40} y={26} width={240} height={126} rx={8} fill="#10172c" stroke="#3a4678" />
        <Label x={56} y={48} size={13} weight={700}>
          Developer mode
        </Label>
        <OnSwitch x={200} y={34} />
        <Label x={56} y={80} size={10} fill="#9aa6c7">
          Host PC IP
        </Label>
        <rect x={56} y={88} width={150} height={26} rx={6} fill="#0d1328" stroke={HIGHLIGHT} stroke-width={2} />
        <Label x={66} y={106} size={12} weight={700} fill={HIGHLIGHT}>
          192.168.1.__
        </Label>
        <rect x={216} y={88} width={48} height={26} rx={6} fill="#4f6df5" />
        <Label x={240} y={106} weight={700} fill="#ffffff" anchor="middle">
          OK
        </Label>
      </TvFrame>
    </Illustration>
  );
}

export function SamsungNetworkArt({ label }: { label: string }) {
  return <NetworkArt label={label} tvName="TV Samsung" />;
}

export function SamsungAccountArt({ label }: { label: string }) {
  return (
    <Illustration label={label}>
      <rect x={10} y={10} width={300} height={170} rx={10} fill="#161d3c" stroke="#3a4678" stroke-width={2} />
      <rect x={11} y={11} width={298} height={26} rx={9} fill="#0a0f22" />
      <circle cx={26} cy={24} r={5} fill="#e0455e" />
      <circle cx={42} cy={24} r={5} fill="#d9a21b" />
      <circle cx={58} cy={24} r={5} fill="#1f9d6b" />
      <rect x={74} y={16} width={220} height={16} rx={8} fill="#10172c" />
      <Label x={84} y={28} size={9} fill="#9aa6c7">
        {SAMSUNG_ACCOUNT_SITE}
      </Label>
      <Label x={160} y={64} size={13} weight={700} fill="#ffffff" anchor="middle">
        Samsung account
      </Label>
      <rect x={70} y={78} width={180} height={22} rx={6} fill="#0d1328" stroke="#3a4678" />
      <rect x={70} y={108} width={180} height={22} rx={6} fill="#0d1328" stroke="#3a4678" />
      <rect x={110} y={140} width={100} height={26} rx={13} fill="#1428a0" stroke={HIGHLIGHT} stroke-width={2} />
      <Label x={160} y={157} weight={700} fill="#ffffff" anchor="middle">
        Sign in
      </Label>
    </Illustration>
  );
}

export const samsungArt = [SamsungAppsArt, SamsungDevModeArt, SamsungNetworkArt, SamsungAccountArt];
