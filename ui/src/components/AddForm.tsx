import { useId } from "preact/hooks";
import { PlusIcon } from "../icons/actionIcons";

export interface AddFormProps {
  /** The field's id; one is made up when none is given. */
  id?: string;
  /** The field's label, read by screen readers only. */
  label: string;
  placeholder: string;
  value: string;
  onInput(value: string): void;
  onSubmit(): void;
  button: string;
  primary?: boolean;
}

/** A one-line form that adds what is typed: a text field and a plus button. */
export function AddForm({ id, label, placeholder, value, onInput, onSubmit, button, primary }: AddFormProps) {
  const madeId = useId();
  const fieldId = id ?? madeId;
  return (
    <form
      class="row"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <label class="sr-only" for={fieldId}>
        {label}
      </label>
      <input
        id={fieldId}
        class="input grow"
        type="text"
        placeholder={placeholder}
        value={value}
        onInput={(event) => onInput(event.currentTarget.value)}
      />
      <button type="submit" class={primary ? "btn primary" : "btn"}>
        <PlusIcon size={16} />
        {button}
      </button>
    </form>
  );
}
