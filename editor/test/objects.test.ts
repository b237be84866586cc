import { Editor, Node, mergeAttributes } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { describe, expect, it } from 'vitest';

import { ArgumentError } from '../src/commands/registry';
import { editorState } from '../src/editorstate';
import { objectAttributes } from '../src/objects/attributes';
import { registerObjectKind } from '../src/objects/model';
import { sanitizeHtml } from '../src/sanitize';
import { documentExtensions } from '../src/schema/extensions';
import { destroyAfterAll, exec, makeEditor } from './helpers';

const FONT = { family: 'Carlito', sizePt: 11 };
const PNG = 'data:image/png;base64,iVBORw0KGgo=';

function selectNode(e: Editor, type: string, nth = 0): Editor {
  const found: number[] = [];
  e.state.doc.descendants((n, p) => {
    if (n.type.name === type) found.push(p);
  });
  e.view.dispatch(e.state.tr.setSelection(NodeSelection.create(e.state.doc, found[nth])));
  return e;
}

function withPicture(html = `<p>x<img src="${PNG}">y</p>`): Editor {
  return selectNode(makeEditor(html), 'image');
}

const floating = (wrap: string, x = 0, y = 0, z = 0) =>
  `<img src="${PNG}" data-ov-wrap="${wrap}" data-ov-x="${x}" data-ov-y="${y}" data-ov-z="${z}">`;

const selectedAttrs = (e: Editor) => (e.state.selection as NodeSelection).node.attrs;

describe('pictures', () => {
  it('insertImage selects the new picture', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'insertImage', { src: PNG });
    expect(editorState(e, FONT).object).toMatchObject({ kind: 'image', wrap: 'inline', x: 0, y: 0, z: 0 });
  });

  it.each([
    ['imageWidth', { percent: 50 }, 'width: 50%'],
    ['imageWidthCm', { cm: 7.5 }, 'width: 7.5cm'],
    ['replaceImage', { src: 'data:image/gif;base64,R0lGOD==' }, 'src="data:image/gif;base64,R0lGOD=="'],
    ['objectWrap', { mode: 'squareLeft' }, 'data-ov-wrap="squareLeft"'],
  ] as const)('%s %j', (name, args, expected) => {
    const e = withPicture();
    exec(e, name, args);
    expect(e.getHTML()).toContain(expected);
    expect(editorState(e, FONT).object?.kind).toBe('image');
  });

  it('an equation shown as its picture keeps its MathML through the page', () => {
    const mathml = '<math xmlns="http://www.w3.org/1998/Math/MathML"><mi>x</mi><mo>&lt;</mo><mn>2</mn></math>';
    const attr = mathml.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
    const e = makeEditor(sanitizeHtml(`<p>soit <img src="${PNG}" name="Objekt1" data-ov-mathml="${attr}"> donc</p>`));
    const again = makeEditor(e.getHTML());
    let kept: string | null = null;
    again.state.doc.descendants((n) => {
      if (n.type.name === 'image') kept = n.attrs.mathml;
    });
    expect(kept).toBe(mathml);
  });

  it('a width of 0 cm is refused', () => {
    expect(() => exec(withPicture(), 'imageWidthCm', { cm: 0 })).toThrow(ArgumentError);
  });

  it('alignment of an inline picture aligns its paragraph; of a floated one picks the side', () => {
    const e = withPicture();
    exec(e, 'imageAlign', { value: 'center' });
    expect(e.getHTML()).toContain('<p style="text-align: center;">');
    const f = withPicture(`<p>${floating('squareLeft')}</p>`);
    exec(f, 'imageAlign', { value: 'right' });
    expect(f.getHTML()).toContain('data-ov-wrap="squareRight"');
    expect(f.getHTML()).toContain('<p style="text-align: right;">');
    exec(f, 'imageAlign', { value: 'center' });
    expect(f.getHTML()).not.toContain('data-ov-wrap');
    expect(f.state.selection).toBeInstanceOf(NodeSelection);
  });

  it('bring to front puts the picture above every other', () => {
    const e = selectNode(makeEditor(`<p>${floating('front', 0, 0, 1)}${floating('front', 0, 0, 5)}</p>`), 'image');
    exec(e, 'objectOrder', { op: 'toFront' });
    expect(selectedAttrs(e).z).toBe(6);
  });

  it('wrapping in front or behind lifts the stacking to at least 1', () => {
    const e = withPicture();
    exec(e, 'objectWrap', { mode: 'behind' });
    expect(selectedAttrs(e)).toMatchObject({ wrap: 'behind', z: 1 });
    expect(e.getHTML()).toContain('z-index: -1');
  });

  it('deleteSelection removes the picture', () => {
    const e = withPicture();
    exec(e, 'deleteSelection');
    expect(e.getHTML()).toBe('<p>xy</p>');
  });
});

describe('objectPosition', () => {
  it.each([
    // Offsets are kept to a tenth, as the HTML writes them.
    ['front', { x: 12.34, y: -5 }, { x: 12.3, y: -5 }, 'margin-left: 12.3px; margin-top: -5px'],
    ['behind', { x: 0.05, y: 300 }, { x: 0.1, y: 300 }, 'margin-left: 0.1px; margin-top: 300px'],
    ['squareLeft', { x: 40, y: 2.25 }, { x: 40, y: 2.3 }, 'data-ov-x="40" data-ov-y="2.3"'],
  ] as const)('moves a %s object by %j', (wrap, args, expected, html) => {
    const e = withPicture(`<p>x${floating(wrap, 1, 2, 3)}</p>`);
    exec(e, 'objectPosition', args);
    expect(editorState(e, FONT).object).toMatchObject({ wrap, ...expected, z: 3 });
    expect(e.getHTML()).toContain(html);
    expect(e.state.selection).toBeInstanceOf(NodeSelection);
  });

  it.each([
    ['an inline picture', () => withPicture(), { x: 10, y: 10 }],
    ['no object', () => makeEditor(`<p>x${floating('front')}</p>`), { x: 10, y: 10 }],
    ['a text offset', () => withPicture(`<p>${floating('front')}</p>`), { x: '10', y: 10 }],
    ['a missing offset', () => withPicture(`<p>${floating('front')}</p>`), { x: 10 }],
  ] as const)('is refused for %s', (_name, make, args) => {
    const e = make();
    const before = e.getHTML();
    expect(() => exec(e, 'objectPosition', args)).toThrow(ArgumentError);
    expect(e.getHTML()).toBe(before);
  });
});

describe('the state\'s object', () => {
  it('is null without a selected object, and the old object keys are gone', () => {
    const s = editorState(makeEditor(`<p>x${floating('front')}</p>`), FONT);
    expect(s.object).toBeNull();
    for (const key of ['onImage', 'onMath', 'onShape', 'onArtText', 'objectWrap', 'objectWidthCm']) {
      expect(s).not.toHaveProperty(key);
    }
    expect(s.inCadre).toBe(false);
  });

  it('describes the selected picture', () => {
    const e = withPicture(`<p><img src="${PNG}" style="width: 7.5cm" data-ov-wrap="front" data-ov-x="10" data-ov-y="20.5" data-ov-z="4"></p>`);
    expect(editorState(e, FONT).object).toEqual({ kind: 'image', wrap: 'front', widthCm: 7.5, x: 10, y: 20.5, z: 4 });
  });

  it('leaves the width out while it cannot be measured', () => {
    // Nothing is laid out here, so a width in % has no size on screen.
    const s = editorState(withPicture(`<p><img src="${PNG}" style="width: 50%"></p>`), FONT);
    expect(s.object).not.toHaveProperty('widthCm');
  });
});

// A second kind registered the way equations and shapes will be: the shared commands and the
// state work for it without any code of its own.
const TestShape = Node.create({
  name: 'testShape',
  inline: true,
  group: 'inline',
  atom: true,
  selectable: true,
  addAttributes() {
    return {
      sides: {
        default: 3,
        parseHTML: (el) => Number(el.getAttribute('data-sides')),
        renderHTML: (a) => ({ 'data-sides': String(a.sides) }),
      },
      ...objectAttributes(['wrap', 'position', 'z']),
    };
  },
  parseHTML() {
    return [{ tag: 'span[data-test-shape]' }];
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', mergeAttributes({ 'data-test-shape': '' }, HTMLAttributes)];
  },
});

registerObjectKind({
  kind: 'shape', nodeType: 'testShape', shared: ['wrap', 'position', 'z'],
  state: (node) => ({ sides: node.attrs.sides, kind: 'overridden' }),
});

function withShape(html: string): Editor {
  const element = document.createElement('div');
  document.body.append(element);
  const e = destroyAfterAll(new Editor({
    element, extensions: [...documentExtensions(), TestShape], content: sanitizeHtml(html),
  }));
  return selectNode(e, 'testShape');
}

describe('a registered kind', () => {
  const shape = '<span data-test-shape data-sides="5" data-ov-wrap="front" data-ov-x="1" data-ov-y="2" data-ov-z="2"></span>';

  it('reports its own kind and members, never replacing the shared ones', () => {
    const e = withShape(`<p>a${shape}</p>`);
    expect(editorState(e, FONT).object).toEqual({ kind: 'shape', wrap: 'front', x: 1, y: 2, z: 2, sides: 5 });
  });

  it('takes the shared commands and stacks with pictures', () => {
    const e = withShape(`<p>a${shape}${floating('front', 0, 0, 7)}</p>`);
    exec(e, 'objectOrder', { op: 'toFront' });
    expect(selectedAttrs(e).z).toBe(8);
    exec(e, 'objectPosition', { x: 30, y: 40 });
    exec(e, 'objectWrap', { mode: 'squareRight' });
    expect(selectedAttrs(e)).toMatchObject({ wrap: 'squareRight', x: 30, y: 40, z: 8 });
    expect(e.getHTML()).toContain('data-ov-wrap="squareRight" data-ov-x="30" data-ov-y="40" data-ov-z="8"');
  });

  it('refuses commands on attributes it does not have', () => {
    const e = withShape(`<p>a${shape}</p>`);
    expect(() => exec(e, 'imageWidth', { percent: 50 })).toThrow('a shape has no width');
    expect(() => exec(e, 'replaceImage', { src: PNG })).toThrow(ArgumentError);
  });
});
