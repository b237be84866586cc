import { describe, expect, it } from 'vitest';

import { SnapshotPictures, type SnapshotParts } from '../src/snapshothtml';
import { makeEditor } from './helpers';

const png = 'data:image/png;base64,iVBORw0KGgo=';
// Characters the HTML must escape inside an attribute.
const svg = `data:image/svg+xml,<svg xmlns="http://www.w3.org/2000/svg">&amp;\u00a0</svg>`;

// What the program does with the parts: keep the pictures, put them back into the HTML.
function assemble(parts: SnapshotParts, kept: Map<string, string>): string {
  for (const [ref, value] of Object.entries(parts.pictures)) kept.set(ref, value);
  for (const ref of kept.keys()) if (!parts.used.includes(ref)) kept.delete(ref);
  let html = parts.html;
  for (const ref of parts.used) {
    const value = kept.get(ref);
    expect(value, `picture ${ref} was never given`).toBeDefined();
    html = html.split(`src="${ref}"`).join(`src="${value}"`);
  }
  return html;
}

describe('snapshot HTML with pictures by reference', () => {
  it('puts back exactly getHTML(), each picture given once', () => {
    const editor = makeEditor(
      `<p>un <img src="${png}"> deux <img src="${svg}"> et encore <img src="${png}"></p>`
      + `<p>src="orvelpic-00-0" tapé à la main</p>`,
    );
    const pictures = new SnapshotPictures();
    const kept = new Map<string, string>();

    const first = pictures.take(editor.state.doc.content, editor.schema, 1);
    expect(Object.keys(first.pictures)).toHaveLength(2);
    expect(first.used).toHaveLength(2);
    expect(first.html).not.toContain('data:');
    expect(assemble(first, kept)).toBe(editor.getHTML());

    // Typing changes the text; the pictures stay where the program has them.
    editor.commands.insertContentAt(1, 'Titre ');
    const second = pictures.take(editor.state.doc.content, editor.schema, 1);
    expect(second.pictures).toEqual({});
    expect(assemble(second, kept)).toBe(editor.getHTML());

    // A program that dropped its pictures gets them all again.
    const fresh = new Map<string, string>();
    const third = pictures.take(editor.state.doc.content, editor.schema, 2);
    expect(Object.keys(third.pictures)).toHaveLength(2);
    expect(assemble(third, fresh)).toBe(editor.getHTML());
  });

  it('forgets a deleted picture and gives it again when it comes back', () => {
    const editor = makeEditor(`<p>a <img src="${png}"> b</p>`);
    const pictures = new SnapshotPictures();
    const kept = new Map<string, string>();
    assemble(pictures.take(editor.state.doc.content, editor.schema, 1), kept);

    const withPicture = editor.getHTML();
    editor.commands.setContent('<p>a b</p>');
    const without = pictures.take(editor.state.doc.content, editor.schema, 1);
    expect(without.used).toEqual([]);
    expect(assemble(without, kept)).toBe(editor.getHTML());
    expect(kept.size).toBe(0);

    editor.commands.setContent(withPicture);
    const back = pictures.take(editor.state.doc.content, editor.schema, 1);
    expect(Object.keys(back.pictures)).toHaveLength(1);
    expect(assemble(back, kept)).toBe(editor.getHTML());
  });

  it('gives a picture again when the very block that held it comes back', () => {
    const editor = makeEditor(`<p>a <img src="${png}"> b</p><p>texte</p>`);
    const pictures = new SnapshotPictures();
    const kept = new Map<string, string>();
    assemble(pictures.take(editor.state.doc.content, editor.schema, 1), kept);

    // The same node object back in the document, as an undo gives it.
    const block = editor.state.doc.child(0);
    editor.view.dispatch(editor.state.tr.delete(0, block.nodeSize));
    assemble(pictures.take(editor.state.doc.content, editor.schema, 1), kept);
    expect(kept.size).toBe(0);
    editor.view.dispatch(editor.state.tr.insert(0, block));
    const back = pictures.take(editor.state.doc.content, editor.schema, 1);
    expect(Object.keys(back.pictures)).toHaveLength(1);
    expect(assemble(back, kept)).toBe(editor.getHTML());
  });
});
