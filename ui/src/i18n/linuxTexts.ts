import type { TextKey } from "./tr";

// The dictionaries name Windows where the system shows through; on Linux
// these texts take their place: the hosts file is /etc/hosts, and the
// approval comes from the system's authentication prompt (polkit).
export const linuxTexts: Readonly<Record<"tr" | "en", Readonly<Partial<Record<TextKey, string>>>>> = {
  tr: {
    "settings.hostsDesc":
      "Oturum sırasında engelli siteleri /etc/hosts dosyasına da yazar; tarayıcı eklentisi kapalı olsa bile siteler açılmaz. Oturum başında ve sonunda sistemin kimlik doğrulama penceresi yönetici onayı sorar.",
  },
  en: {
    "settings.hostsDesc":
      "During a session, blocked sites are also written to /etc/hosts, so they stay unreachable even if the browser extension is off. The system's authentication prompt asks for administrator approval at the start and end of a session.",
  },
};
