export { makeTranslator, type Translate } from "./translator";
export { TextProvider, useText } from "./TextProvider";
