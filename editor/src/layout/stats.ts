import type { Node as PMNode } from '@tiptap/pm/model';

export interface TextCounts {
  words: number;
  chars: number;
  charsNoSpaces: number;
  paragraphs: number;
}

const WORD = /[^\s]*[\p{L}\p{N}][^\s]*/gu;

export function countText(text: string): Omit<TextCounts, 'paragraphs'> {
  // Code points, not UTF-16 units: an emoji is one character.
  const surrogates = text.match(/[\uD800-\uDBFF][\uDC00-\uDFFF]/g)?.length ?? 0;
  const chars = text.length - surrogates;
  const spaces = text.match(/\s/gu)?.length ?? 0;
  return { words: text.match(WORD)?.length ?? 0, chars, charsNoSpaces: chars - spaces };
}

// Counts per top-level block, cached on the (immutable, shared) node: a keystroke recounts one
// block and adds up the rest.
export class StatsCounter {
  private cache = new WeakMap<PMNode, TextCounts>();

  countBlock(node: PMNode): TextCounts {
    const hit = this.cache.get(node);
    if (hit) return hit;
    const total: TextCounts = { words: 0, chars: 0, charsNoSpaces: 0, paragraphs: 0 };
    const addText = (text: string) => {
      const c = countText(text);
      total.words += c.words;
      total.chars += c.chars;
      total.charsNoSpaces += c.charsNoSpaces;
      return c.chars;
    };
    // A note's text is counted apart: not glued to the word before its number, and no
    // paragraph of its own.
    const add = (tb: PMNode) => {
      let text = '';
      tb.forEach((child) => {
        if (child.type.name === 'footnote') {
          addText(child.textBetween(0, child.content.size, undefined, ' '));
        } else {
          text += child.isText ? child.text : child.isLeaf ? ' ' : child.textContent;
        }
      });
      if (addText(text) > 0) total.paragraphs++;
    };
    if (node.isTextblock) add(node);
    else node.descendants((n) => {
      if (n.isTextblock) {
        add(n);
        return false;
      }
      return true;
    });
    this.cache.set(node, total);
    return total;
  }

  count(doc: PMNode): TextCounts {
    const sum: TextCounts = { words: 0, chars: 0, charsNoSpaces: 0, paragraphs: 0 };
    doc.forEach((block) => {
      const c = this.countBlock(block);
      sum.words += c.words;
      sum.chars += c.chars;
      sum.charsNoSpaces += c.charsNoSpaces;
      sum.paragraphs += c.paragraphs;
    });
    return sum;
  }
}
