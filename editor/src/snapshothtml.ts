import type { Node as PMNode, Schema } from '@tiptap/pm/model';
import { DOMSerializer, Fragment } from '@tiptap/pm/model';

// The document's HTML for a snapshot, with its pictures given apart. The pictures of a long
// document are most of its HTML and rarely change between two snapshots, so each one crosses the
// channel once: in the HTML its src attribute holds a short reference, and the program keeps
// the attribute's text under that reference. Put back, the references give exactly getHTML().

export interface SnapshotParts {
  html: string;
  // Reference → the src attribute's text as the HTML writes it, for the pictures the program
  // has not been given yet.
  pictures: Record<string, string>;
  // Every reference the HTML holds.
  used: string[];
}

function randomToken(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export class SnapshotPictures {
  // Unguessable, so that no text a user types can pass for a reference.
  private readonly token = `orvelpic-${randomToken()}-`;
  private readonly refs = new Map<string, string>();
  // References whose text the program holds.
  private readonly sent = new Set<string>();
  private next = 0;
  private generation = -1;

  // Each top-level block's HTML, kept while the block (an immutable node) stays in the
  // document: a snapshot after typing serialises only the blocks that changed.
  private blocks = new WeakMap<PMNode, Block>();

  take(fragment: Fragment, schema: Schema, generation: number): SnapshotParts {
    // A new generation means the program dropped what it had: every picture goes again.
    if (generation !== this.generation) {
      this.sent.clear();
      this.generation = generation;
    }
    const serializer = DOMSerializer.fromSchema(schema);
    const doc = document.implementation.createHTMLDocument();
    const pictures: Record<string, string> = {};
    const used = new Map<string, string>();
    const parts: string[] = [];
    fragment.forEach((node) => {
      let block = this.blocks.get(node);
      // A picture forgotten and given again has a new reference.
      if (block && !block.srcs.every((src, i) => this.refs.get(src) === block!.refs[i])) {
        block = undefined;
      }
      if (!block) {
        block = this.serialize(node, serializer, doc);
        this.blocks.set(node, block);
      }
      parts.push(block.html);
      block.srcs.forEach((src, i) => {
        if (used.has(src)) return;
        const ref = block!.refs[i];
        used.set(src, ref);
        if (!this.sent.has(ref)) pictures[ref] = attributeText(doc, src);
      });
    });
    // Pictures no longer in the document are forgotten on both sides.
    for (const [src, ref] of this.refs) {
      if (!used.has(src)) {
        this.refs.delete(src);
        this.sent.delete(ref);
      }
    }
    for (const ref of Object.keys(pictures)) this.sent.add(ref);
    return { html: parts.join(''), pictures, used: Array.from(used.values()) };
  }

  private serialize(node: PMNode, serializer: DOMSerializer, doc: Document): Block {
    const container = doc.createElement('div');
    container.appendChild(serializer.serializeFragment(Fragment.from(node), { document: doc }));
    const srcs: string[] = [];
    const refs: string[] = [];
    for (const img of Array.from(container.querySelectorAll('img'))) {
      const src = img.getAttribute('src');
      if (src === null || !src.startsWith('data:')) continue;
      let ref = this.refs.get(src);
      if (ref === undefined) {
        ref = `${this.token}${this.next++}`;
        this.refs.set(src, ref);
      }
      srcs.push(src);
      refs.push(ref);
      img.setAttribute('src', ref);
    }
    return { html: container.innerHTML, srcs, refs };
  }
}

interface Block {
  html: string;
  // The block's pictures in order, with the reference each stands as in html.
  srcs: string[];
  refs: string[];
}

// The text an attribute value takes in innerHTML, escaped by the engine itself.
function attributeText(doc: Document, value: string): string {
  const probe = doc.createElement('i');
  probe.setAttribute('v', value);
  const html = probe.outerHTML; // <i v="…"></i>
  return html.slice('<i v="'.length, html.length - '"></i>'.length);
}
