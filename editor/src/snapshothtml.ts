import type { Fragment, Schema } from '@tiptap/pm/model';
import { DOMSerializer } from '@tiptap/pm/model';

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

  take(fragment: Fragment, schema: Schema, generation: number): SnapshotParts {
    // A new generation means the program dropped what it had: every picture goes again.
    if (generation !== this.generation) {
      this.sent.clear();
      this.generation = generation;
    }
    const content = DOMSerializer.fromSchema(schema).serializeFragment(fragment);
    const doc = document.implementation.createHTMLDocument();
    const container = doc.createElement('div');
    container.appendChild(content);

    const pictures: Record<string, string> = {};
    const used = new Map<string, string>();
    for (const img of Array.from(container.querySelectorAll('img'))) {
      const src = img.getAttribute('src');
      if (src === null || !src.startsWith('data:')) continue;
      let ref = this.refs.get(src);
      if (ref === undefined) {
        ref = `${this.token}${this.next++}`;
        this.refs.set(src, ref);
      }
      if (!used.has(src)) {
        used.set(src, ref);
        if (!this.sent.has(ref)) pictures[ref] = attributeText(doc, src);
      }
      img.setAttribute('src', ref);
    }
    // Pictures no longer in the document are forgotten on both sides.
    for (const [src, ref] of this.refs) {
      if (!used.has(src)) {
        this.refs.delete(src);
        this.sent.delete(ref);
      }
    }
    for (const ref of Object.keys(pictures)) this.sent.add(ref);
    return { html: container.innerHTML, pictures, used: Array.from(used.values()) };
  }
}

// The text an attribute value takes in innerHTML, escaped by the engine itself.
function attributeText(doc: Document, value: string): string {
  const probe = doc.createElement('i');
  probe.setAttribute('v', value);
  const html = probe.outerHTML; // <i v="…"></i>
  return html.slice('<i v="'.length, html.length - '"></i>'.length);
}
