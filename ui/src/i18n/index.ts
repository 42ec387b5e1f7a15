export { dataKey, makeTranslator, type TextKey, type Translate } from "./translator";
export { TextProvider, useText } from "./TextProvider";
