import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

import { post, type ShortcutKey } from '../host/channel';

// Keys the program handles itself, reported instead of acted on inside the page.
export function shortcutOf(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>):
ShortcutKey | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const k = e.key.toLowerCase();
  if (k === 's') return e.shiftKey ? 'saveAs' : 'save';
  if (e.shiftKey) return null;
  const plain: Record<string, ShortcutKey> = { o: 'open', n: 'new', p: 'print', f: 'find', h: 'replace' };
  return plain[k] ?? null;
}

export function toBase64(bytes: Uint8Array): string {
  let bin = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) {
    bin += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(bin);
}

async function postDroppedFile(file: File): Promise<void> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  post({ type: 'dropFile', name: file.name || 'document', base64: toBase64(bytes) });
}

export const HostEvents = Extension.create({
  name: 'ovHostEvents',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('ovHostEvents'),
        props: {
          handleKeyDown(_view, event) {
            const key = shortcutOf(event);
            if (!key) return false;
            event.preventDefault();
            post({ type: 'shortcut', key });
            return true;
          },
          handleDrop(_view, event) {
            const files = event.dataTransfer?.files;
            if (!files || files.length === 0) return false;
            // A dropped file is a document for the program to open, not content to paste.
            event.preventDefault();
            void postDroppedFile(files[0]);
            return true;
          },
          handleClick(view, pos, event) {
            if (!(event.ctrlKey || event.metaKey)) return false;
            const a = (event.target as HTMLElement | null)?.closest?.('a[href]');
            let href = a?.getAttribute('href') ?? null;
            if (!href) {
              const mark = view.state.doc.resolve(pos).marks()
                .find((m) => m.type.name === 'link');
              href = (mark?.attrs.href as string | undefined) ?? null;
            }
            if (!href) return false;
            post({ type: 'openLink', href });
            return true;
          },
        },
      }),
    ];
  },
});

// Shortcuts pressed outside the editable flow (on the desk around the sheets) and files dropped
// there reach the program as well.
export function installWindowHandlers(): void {
  window.addEventListener('keydown', (e) => {
    if (e.defaultPrevented) return;
    const key = shortcutOf(e);
    if (!key) return;
    e.preventDefault();
    post({ type: 'shortcut', key });
  });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    if (e.defaultPrevented) return;
    e.preventDefault();
    const f = e.dataTransfer?.files?.[0];
    if (f) void postDroppedFile(f);
  });
}
