import { describe, expect, it } from 'vitest';

import { StatsCounter, countText } from '../src/layout/stats';
import { makeEditor } from './helpers';

describe('countText', () => {
  it.each([
    ['', 0, 0, 0],
    ['Bonjour le monde', 3, 16, 14],
    ['  espaces   multiples ', 2, 22, 16],
    ["l'arbre — 12,5 € !", 2, 18, 14],
    ['émoji 😀 ok', 2, 10, 8],
  ])('%j', (text, words, chars, charsNoSpaces) => {
    expect(countText(text)).toEqual({ words, chars, charsNoSpaces });
  });
});

describe('StatsCounter', () => {
  it('counts paragraphs with text, inside lists and tables too', () => {
    const e = makeEditor('<p>un deux</p><p></p><ul><li><p>trois</p></li></ul>'
      + '<table><tbody><tr><td><p>quatre</p></td><td><p></p></td></tr></tbody></table>');
    expect(new StatsCounter().count(e.state.doc)).toEqual({ words: 4, chars: 18, charsNoSpaces: 17, paragraphs: 3 });
  });

  it('counts the words of notes apart from the word before their number', () => {
    const e = makeEditor('<p>un<span data-ov-footnote="foot">deux<br>trois</span> quatre</p>'
      + '<p><span data-ov-footnote="end">cinq</span></p>');
    expect(new StatsCounter().count(e.state.doc)).toEqual({ words: 5, chars: 23, charsNoSpaces: 21, paragraphs: 1 });
  });

  it('recounts a changed block and reuses the others', () => {
    const e = makeEditor('<p>un</p><p>deux</p>');
    const counter = new StatsCounter();
    expect(counter.count(e.state.doc).words).toBe(2);
    const untouched = e.state.doc.child(1);
    e.commands.insertContentAt(3, ' trois');
    expect(e.state.doc.child(1)).toBe(untouched);
    expect(counter.count(e.state.doc)).toMatchObject({ words: 3, paragraphs: 2 });
  });
});
