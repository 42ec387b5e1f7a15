// The part pictures of the pet, drawn under ui/art/ and served as WebP.
import bacakSag from "../../art/bacak-sag.svg?webp";
import bacakSol from "../../art/bacak-sol.svg?webp";
import cokMutluAgiz from "../../art/cok-mutlu-agiz.svg?webp";
import cokMutluGoz from "../../art/cok-mutlu-goz.svg?webp";
import govde from "../../art/govde.svg?webp";
import kafa from "../../art/kafa.svg?webp";
import kolSag from "../../art/kol-sag.svg?webp";
import kolSagUst from "../../art/kol-sag-ust.svg?webp";
import kolSol from "../../art/kol-sol.svg?webp";
import kolSolUst from "../../art/kol-sol-ust.svg?webp";
import mutluKapaliAgiz from "../../art/mutlu-kapali-agiz.svg?webp";
import mutluKapaliGoz from "../../art/mutlu-kapali-goz.svg?webp";
import normalAgiz from "../../art/normal-agiz.svg?webp";
import normalGoz from "../../art/normal-goz.svg?webp";
import quorliAgiz from "../../art/quorli-agiz.svg?webp";
import quorliGoz from "../../art/quorli-goz.svg?webp";
import saskinAgiz from "../../art/saskin-agiz.svg?webp";
import saskinGoz from "../../art/saskin-goz.svg?webp";
import uykuluAgiz from "../../art/uykulu-agiz.svg?webp";
import uykuluGoz from "../../art/uykulu-goz.svg?webp";
import uzgunAgiz from "../../art/uzgun-agiz.svg?webp";
import uzgunGoz from "../../art/uzgun-goz.svg?webp";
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
