export interface SegmentedOption<V> {
  value: V;
  label: string;
}

interface SegmentedControlProps<V> {
  value: V;
  options: readonly SegmentedOption<V>[];
  onChange: (value: V) => void;
  label: string;
}

/** One choice among a few, as a row of radio buttons; values are compared exactly. */
export function SegmentedControl<V extends string | number>({ value, options, onChange, label }: SegmentedControlProps<V>) {
  return (
    <div class="segmented" role="radiogroup" aria-label={label}>
      {options.map((option, index) => {
        const chosen = option.value === value;
        return (
          <button
            key={index}
            type="button"
            role="radio"
            aria-checked={chosen}
            class={chosen ? "on" : undefined}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
