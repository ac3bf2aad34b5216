import { LgLogo, SamsungLogo } from '../art/BrandLogos';
import type { Catalogue } from '../i18n';
import type { Wizard } from './useWizard';

export function StepBrand({ wizard, t }: { wizard: Wizard; t: Catalogue }) {
  const choose = wizard.actions.chooseBrand;
  return (
    <section>
      <h2>{t.brand.title}</h2>
      <p class="muted">{t.brand.sub}</p>
      <div class="brands">
        {/* Named by the brand alone (logo and subtitle are hidden from the name); the subtitle
            describes it. */}
        <button
          type="button"
          class="brand-card on"
          aria-describedby="brand-lg-sub"
          onClick={() => choose('lg')}
        >
          <LgLogo />
          <span class="brand-name">
            {t.brand.lg}
          </span>
          <span class="brand-sub" id="brand-lg-sub" aria-hidden="true">
            {t.brand.lgSub}
          </span>
        </button>
        <button
          type="button"
          class="brand-card on"
          aria-describedby="brand-samsung-sub"
          onClick={() => choose('samsung')}
        >
          <SamsungLogo />
          <span class="brand-name">
            {t.brand.samsung}
          </span>
          <span class="brand-sub" id="brand-samsung-sub" aria-hidden="true">
            {t.brand.samsungSub}
          </span>
        </button>
      </div>
    </section>
  );
}
