import maskot from "../../../art/maskot.svg";
import { useText } from "../../i18n";

/** The list of recent blocks, or the mascot saying nothing was blocked yet. */
export function RecentBlocks({ lines }: { lines: string[] }) {
  const t = useText();
  return (
    <section class="stack">
      <h2>{t("home.blocked")}</h2>
      {lines.length === 0 ? (
        <div class="empty">
          <img src={maskot} width={56} height={70} alt="" draggable={false} />
          <span>{t("home.blockedEmpty")}</span>
        </div>
      ) : (
        <ul class="list">
          {lines.map((line, index) => (
            <li key={`${index}-${line}`}>{line}</li>
          ))}
        </ul>
      )}
    </section>
  );
}
