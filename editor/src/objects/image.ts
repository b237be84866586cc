import { mergeAttributes } from '@tiptap/core';
import Image from '@tiptap/extension-image';
import { NodeSelection } from '@tiptap/pm/state';

import { ArgumentError, registerCommands } from '../commands/registry';
import { isLocalPicture } from '../sanitize';
import { imageSize } from '../schema/imagesize';
import { objectAttributes, type SharedAttr } from './attributes';
import { registerObjectKind, renderedWidthCm, selectedObject } from './model';

const SHARED: readonly SharedAttr[] = ['width', 'wrap', 'position', 'z'];

// Only pictures the page can show without the network: the sanitiser's own rule.
export const isSafeImageSrc = isLocalPicture;

export function isPictureDataUrl(src: string): boolean {
  return /^data:image\/(png|jpeg|gif|bmp|webp|svg\+xml);base64,[A-Za-z0-9+/=\s]+$/.test(src);
}

// Pictures are characters of the text (inline) that may float or be placed freely.
export const OvImage = Image.extend({
  inline: true,
  group: 'inline',
  draggable: true,

  addAttributes() {
    return {
      src: {
        default: null,
        parseHTML: (el) => {
          const src = el.getAttribute('src');
          return isSafeImageSrc(src) ? src : null;
        },
      },
      alt: { default: null },
      title: { default: null },
      // An equation from a Word or OpenDocument file shown as its picture keeps its MathML, so
      // that it can be edited as an equation later and is never lost.
      mathml: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-ov-mathml'),
        renderHTML: (attrs) => (attrs.mathml ? { 'data-ov-mathml': attrs.mathml } : {}),
      },
      ...objectAttributes(SHARED),
    };
  },

  // A plain DOM picture that knows its proportions before it is decoded.
  addNodeView() {
    return ({ HTMLAttributes }) => {
      const img = document.createElement('img');
      const attrs = mergeAttributes(this.options.HTMLAttributes, HTMLAttributes);
      for (const [k, v] of Object.entries(attrs)) {
        if (v !== null && v !== undefined) img.setAttribute(k, String(v));
      }
      const size = typeof attrs.src === 'string' ? imageSize(attrs.src) : null;
      if (size) {
        img.style.aspectRatio = `${size.width} / ${size.height}`;
        if (!img.style.width) img.style.width = `${size.width}px`;
      }
      img.draggable = true;
      return { dom: img };
    };
  },

  parseHTML() {
    return [{
      tag: 'img[src]',
      getAttrs: (el) => (isSafeImageSrc((el as HTMLElement).getAttribute('src')) ? null : false),
    }];
  },
});

registerObjectKind({ kind: 'image', nodeType: 'image', shared: SHARED, widthCm: renderedWidthCm });

function pictureSource(src: string): string {
  if (!isPictureDataUrl(src)) throw new ArgumentError('pictures must be data:image/... base64 URLs');
  return src;
}

registerCommands({
  insertImage: (editor, args) => {
    const node = editor.schema.nodes.image.create({ src: pictureSource(args.src) });
    const { from, to } = editor.state.selection;
    const tr = editor.state.tr.replaceWith(from, to, node);
    tr.setSelection(NodeSelection.create(tr.doc, from));
    editor.view.dispatch(tr.scrollIntoView());
  },
  replaceImage: (editor, args) => {
    const src = pictureSource(args.src);
    const obj = selectedObject(editor);
    if (obj?.node.type.name !== 'image') throw new ArgumentError('no picture is selected');
    const tr = editor.state.tr.setNodeMarkup(obj.pos, undefined, { ...obj.node.attrs, src });
    tr.setSelection(NodeSelection.create(tr.doc, obj.pos));
    editor.view.dispatch(tr);
  },
});
