import { useText } from "../../i18n";
import { CheckIcon, CopyIcon } from "./statusIcons";

interface Props {
  text: string;
  label: string;
  copied: string;
  onCopy: (text: string) => void;
}

export function CopyButton({ text, label, copied, onCopy }: Props) {
  const t = useText();
  const done = copied === text;
  return (
    <button type="button" class="btn sm" onClick={() => onCopy(text)}>
      {done ? <CheckIcon size={16} /> : <CopyIcon size={16} />}
      {done ? t("guide.copied") : label}
    </button>
  );
}
