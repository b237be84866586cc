import { describe, expect, it } from 'vitest';

import { findKey } from '../src/plugins/find';
import { exec, makeEditor, request } from './helpers';

const TEXT = '<p>Le chat et la chatte. CHAT noir.</p><p>Un <strong>ch</strong>at coupé, <em>chat</em>ons.</p>';
const q = (query: string, extra: Record<string, unknown> = {}) =>
  ({ query, caseSensitive: false, wholeWord: false, ...extra });

describe('find', () => {
  it.each([
    ['any case', q('chat'), 5],
    ['match case', q('chat', { caseSensitive: true }), 4],
    ['whole word', q('chat', { wholeWord: true }), 3],
    ['whole word and case', q('CHAT', { wholeWord: true, caseSensitive: true }), 1],
    ['no match', q('chien'), 0],
    ['special characters are literal', q('.'), 3],
  ] as const)('%s', async (_name, args, count) => {
    const e = makeEditor(TEXT);
    e.commands.setTextSelection(1);
    const r = await request(e, 'find', args);
    expect(r).toEqual({ count, current: count ? 1 : 0 });
    // Every match is highlighted.
    expect(findKey.getState(e.state)!.deco.find().length).toBe(count);
  });

  it('a match across formatted runs is one match', async () => {
    const e = makeEditor('<p>a <strong>ch</strong>at b</p>');
    expect(await request(e, 'find', q('chat'))).toEqual({ count: 1, current: 1 });
  });

  it('next and previous step round and select the match', async () => {
    const e = makeEditor(TEXT);
    e.commands.setTextSelection(1);
    await request(e, 'find', q('chat', { wholeWord: true }));
    expect(await request(e, 'findNext', q('chat', { wholeWord: true }))).toEqual({ count: 3, current: 2 });
    expect(await request(e, 'findNext', q('chat', { wholeWord: true }))).toEqual({ count: 3, current: 3 });
    expect(await request(e, 'findNext', q('chat', { wholeWord: true }))).toEqual({ count: 3, current: 1 });
    expect(await request(e, 'findPrevious', q('chat', { wholeWord: true }))).toEqual({ count: 3, current: 3 });
    const { from, to } = e.state.selection;
    expect(e.state.doc.textBetween(from, to)).toBe('chat');
  });

  it('find starts at the caret', async () => {
    const e = makeEditor(TEXT);
    const second = e.getText().indexOf('CHAT');
    e.commands.setTextSelection(second + 1);
    expect(await request(e, 'find', q('chat'))).toEqual({ count: 5, current: 3 });
  });

  it('replace replaces the current match and moves to the next', async () => {
    const e = makeEditor('<p>chat chat chat</p>');
    e.commands.setTextSelection(1);
    await request(e, 'find', q('chat'));
    const r = await request(e, 'replace', { ...q('chat'), replacement: 'chien' });
    expect(e.getText()).toBe('chien chat chat');
    expect(r).toEqual({ count: 2, current: 1 });
  });

  it('replace all answers the number of replacements and keeps the formatting', async () => {
    const e = makeEditor('<p>chat <strong>chat</strong> Chat</p>');
    expect(await request(e, 'replaceAll', { ...q('chat', { caseSensitive: true }), replacement: 'chien' })).toBe(2);
    expect(e.getHTML()).toBe('<p>chien <strong>chien</strong> Chat</p>');
    expect(await request(e, 'replaceAll', { ...q('tigre'), replacement: 'x' })).toBe(0);
    // One step to undo.
    exec(e, 'undo');
    expect(e.getText()).toBe('chat chat Chat');
  });

  it('highlights follow edits and findClear removes them', async () => {
    const e = makeEditor('<p>chat chat</p>');
    await request(e, 'find', q('chat'));
    e.commands.insertContentAt(1, 'xx ');
    const deco = findKey.getState(e.state)!.deco.find();
    expect(deco.map((d) => e.state.doc.textBetween(d.from, d.to))).toEqual(['chat', 'chat']);
    exec(e, 'findClear');
    expect(findKey.getState(e.state)!.deco.find()).toHaveLength(0);
  });

  it('an empty query finds nothing', async () => {
    expect(await request(makeEditor(TEXT), 'find', q(''))).toEqual({ count: 0, current: 0 });
  });
});
