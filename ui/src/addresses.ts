// Addresses fixed at build time, opened in the system's browser.

/** The product's web site; its account pages hang below it. */
export const SITE_URL = "https://vornelix.app";

/** The browser extension's listing in the browsers' extension store. */
export const EXTENSION_STORE_URL = "https://chromewebstore.google.com/search/Vornelix";

export const accountPages = {
  panel: `${SITE_URL}/panel/`,
  create: `${SITE_URL}/hesap/kayit/`,
  forgot: `${SITE_URL}/hesap/sifremi-unuttum/`,
} as const;
