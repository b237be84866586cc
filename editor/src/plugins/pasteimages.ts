import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

import { log } from '../host/channel';

// The same limit as pictures inserted from the ribbon.
export const MAX_PICTURE_BYTES = 15_728_640;
const PICTURE_TYPES = /^image\/(png|jpeg|gif|bmp|webp)$/;

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// A picture on the clipboard (a screenshot, a copied image) is pasted as an embedded picture.
export const PastePictures = Extension.create({
  name: 'ovPastePictures',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('ovPastePictures'),
        props: {
          handlePaste(view, event) {
            const files = Array.from(event.clipboardData?.files ?? [])
              .filter((f) => PICTURE_TYPES.test(f.type));
            // HTML on the clipboard carries its own pictures; only a bare picture is handled here.
            if (!files.length || event.clipboardData?.types.includes('text/html')) return false;
            event.preventDefault();
            void (async () => {
              for (const file of files) {
                if (file.size > MAX_PICTURE_BYTES) {
                  log('warn', `pasted picture too large: ${file.size} bytes`);
                  continue;
                }
                const src = await readAsDataUrl(file);
                const node = view.state.schema.nodes.image.create({ src });
                view.dispatch(view.state.tr.replaceSelectionWith(node).scrollIntoView());
              }
            })();
            return true;
          },
        },
      }),
    ];
  },
});
