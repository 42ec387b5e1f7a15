// The part pictures of the pet, drawn under ui/art/ and served as WebP by the page build.
import bacakSag from "../../art/bacak-sag.svg";
import bacakSol from "../../art/bacak-sol.svg";
import cokMutluAgiz from "../../art/cok-mutlu-agiz.svg";
import cokMutluGoz from "../../art/cok-mutlu-goz.svg";
import govde from "../../art/govde.svg";
import kafa from "../../art/kafa.svg";
import kolSag from "../../art/kol-sag.svg";
import kolSagUst from "../../art/kol-sag-ust.svg";
import kolSol from "../../art/kol-sol.svg";
import kolSolUst from "../../art/kol-sol-ust.svg";
import mutluKapaliAgiz from "../../art/mutlu-kapali-agiz.svg";
import mutluKapaliGoz from "../../art/mutlu-kapali-goz.svg";
import normalAgiz from "../../art/normal-agiz.svg";
import normalGoz from "../../art/normal-goz.svg";
import quorliAgiz from "../../art/quorli-agiz.svg";
import quorliGoz from "../../art/quorli-goz.svg";
import saskinAgiz from "../../art/saskin-agiz.svg";
import saskinGoz from "../../art/saskin-goz.svg";
import uykuluAgiz from "../../art/uykulu-agiz.svg";
import uykuluGoz from "../../art/uykulu-goz.svg";
import uzgunAgiz from "../../art/uzgun-agiz.svg";
import uzgunGoz from "../../art/uzgun-goz.svg";
import type { Expression } from "./expression";

export const partImages = { bacakSag, bacakSol, govde, kafa, kolSag, kolSagUst, kolSol, kolSolUst };

export const eyeImages: Record<Expression, string> = {
  normal: normalGoz,
  "mutlu-kapali": mutluKapaliGoz,
  "cok-mutlu": cokMutluGoz,
  uykulu: uykuluGoz,
  uzgun: uzgunGoz,
  quorli: quorliGoz,
  saskin: saskinGoz,
};

export const mouthImages: Record<Expression, string> = {
  normal: normalAgiz,
  "mutlu-kapali": mutluKapaliAgiz,
  "cok-mutlu": cokMutluAgiz,
  uykulu: uykuluAgiz,
  uzgun: uzgunAgiz,
  quorli: quorliAgiz,
  saskin: saskinAgiz,
};
