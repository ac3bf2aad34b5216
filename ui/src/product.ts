// Settings of the product that the texts and drawings show.

// LG's webOS developer site, where a user creates the LG Developer account.
export const LG_DEVELOPER_SITE = 'webostv.developer.lge.com';

// The Samsung account site, where a user creates the Samsung account.
export const SAMSUNG_ACCOUNT_SITE = 'account.samsung.com';

// The code that a Samsung television's «Apps» panel accepts to open its developer-mode dialog.
export const SAMSUNG_DEV_MODE_CODE = '12345';
