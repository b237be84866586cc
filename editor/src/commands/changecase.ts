import type { CaseMode } from '../host/protocol';

const LETTER = /\p{L}/u;

// Changes the case of text whose first character follows `before` (the text just before it),
// so a run cut out of a longer paragraph still knows whether it starts a word or a sentence.
// The result has the same length in UTF-16 units whenever the locale's case map allows it.
export function changeCase(text: string, mode: CaseMode, before = ''): string {
  if (mode === 'lower') return text.toLocaleLowerCase();
  if (mode === 'upper') return text.toLocaleUpperCase();
  let out = '';
  let prev = before.length ? before[before.length - 1] : '';
  let sentenceStart = !/\S/.test(before) || /[.!?]\s*$/.test(before);
  for (const ch of text) {
    if (!LETTER.test(ch)) {
      out += ch;
      if (/[.!?]/.test(ch)) sentenceStart = true;
      prev = ch;
      continue;
    }
    const wordStart = !prev || !/[\p{L}\p{N}'’]/u.test(prev);
    const up = mode === 'title' ? wordStart : sentenceStart;
    out += up ? ch.toLocaleUpperCase() : ch.toLocaleLowerCase();
    sentenceStart = false;
    prev = ch;
  }
  return out;
}
