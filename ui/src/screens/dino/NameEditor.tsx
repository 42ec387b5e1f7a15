import { useEffect, useRef, useState } from "preact/hooks";
import { useText } from "../../i18n";
import { PencilIcon } from "./dinoIcons";

export const NAME_MAX = 20;

/**
 * The pet's name with a pencil that opens a field. Enter or leaving the field
 * saves a changed, non-blank name once; Escape puts the name back.
 */
export function NameEditor({ name, onRename }: { name: string; onRename: (name: string) => void }) {
  const t = useText();
  const [open, setOpen] = useState(false);
  const [edited, setEdited] = useState(name);
  // Closing takes effect at once here: the blur that follows Enter must not save again.
  const openNow = useRef(false);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);

  const close = () => {
    openNow.current = false;
    setOpen(false);
  };
  const commit = () => {
    if (!openNow.current) return;
    close();
    const trimmed = edited.trim();
    if (trimmed !== "" && trimmed !== name) onRename(trimmed);
    else setEdited(name);
  };
  const cancel = () => {
    close();
    setEdited(name);
  };

  if (!open)
    return (
      <div class="row">
        <span class="dino-name">{name}</span>
        <button
          type="button"
          class="btn ghost sm"
          aria-label={t("dinoPage.rename")}
          title={t("dinoPage.rename")}
          onClick={() => {
            setEdited(name);
            openNow.current = true;
            setOpen(true);
          }}
        >
          <PencilIcon size={16} />
        </button>
      </div>
    );

  return (
    <input
      ref={field}
      class="input"
      type="text"
      aria-label={t("dinoPage.rename")}
      maxLength={NAME_MAX}
      value={edited}
      onInput={(event) => setEdited(event.currentTarget.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") commit();
        else if (event.key === "Escape") cancel();
      }}
      onBlur={commit}
    />
  );
}
