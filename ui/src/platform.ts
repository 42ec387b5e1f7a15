/** The system the program runs on, where a text or a dialog differs by it. */
export type Platform = "windows" | "linux";

// The page's one way to tell: the web view's user agent. Windows' web view
// names Windows in it; WebKitGTK on Linux never does.
export function platformOf(userAgent: string): Platform {
  return /Windows/i.test(userAgent) ? "windows" : "linux";
}

/** The platform of the running page. */
export function pagePlatform(): Platform {
  return platformOf(navigator.userAgent);
}
