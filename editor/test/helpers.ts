import { Editor, type AnyExtension } from '@tiptap/core';
import { afterAll } from 'vitest';

import '../src/commands/editing';
import { commandHandler, requestHandler, type Args } from '../src/commands/registry';
import { FindHighlight } from '../src/plugins/find';
import { documentExtensions } from '../src/schema/extensions';
import { readableHtml } from '../src/schema/officehtml';

const editors: Editor[] = [];

// Editors stop their DOM observers before the test environment goes away.
export function destroyAfterAll(editor: Editor): Editor {
  editors.push(editor);
  return editor;
}

afterAll(() => {
  for (const e of editors.splice(0)) e.destroy();
});

// A real editor on the page's own schema and commands, without the sheet view, loaded as the
// page loads a document.
export function makeEditor(html = '<p></p>', plugins: AnyExtension[] = []): Editor {
  const element = document.createElement('div');
  document.body.append(element);
  return destroyAfterAll(new Editor({
    element,
    extensions: [...documentExtensions(), FindHighlight, ...plugins],
    content: readableHtml(html),
  }));
}

export function exec(editor: Editor, name: string, args: Args = {}): void {
  const fn = commandHandler(name);
  if (!fn) throw new Error(`no command ${name}`);
  fn(editor, args);
}

export async function request(editor: Editor, name: string, args: Args = {}): Promise<unknown> {
  const fn = requestHandler(name);
  if (!fn) throw new Error(`no request ${name}`);
  return fn(editor, args);
}

// Selects the text `needle` (first occurrence) in the document.
export function select(editor: Editor, needle: string): void {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(needle)) {
      found = pos + node.text!.indexOf(needle);
    }
  });
  if (found < 0) throw new Error(`no ${needle} in the document`);
  editor.commands.setTextSelection({ from: found, to: found + needle.length });
}
