import { afterEach, describe, expect, it, vi } from 'vitest';

import { shortcutOf, toBase64 } from '../src/plugins/hostevents';

type W = Window & { QWebChannel?: unknown; qt?: unknown; __ovMessages?: unknown[] };

afterEach(() => {
  const w = window as W;
  delete w.QWebChannel;
  delete w.qt;
  delete w.__ovMessages;
  vi.resetModules();
});

describe('host channel', () => {
  it('outside the program, messages land in __ovMessages in order, also those sent early', async () => {
    const ch = await import('../src/host/channel');
    ch.post({ type: 'dirty' });
    await ch.connectHost();
    ch.post({ type: 'ready' });
    expect((window as W).__ovMessages).toEqual([{ type: 'dirty' }, { type: 'ready' }]);
  });

  it('inside the program, each message is one JSON text to host.postMessage once connected', async () => {
    const sent: string[] = [];
    let connect: () => void = () => {};
    const w = window as W;
    w.qt = { webChannelTransport: {} };
    w.QWebChannel = function QWebChannel(_t: unknown, ready: (c: unknown) => void) {
      connect = () => ready({ objects: { host: { postMessage: (s: string) => sent.push(s) } } });
    };
    const ch = await import('../src/host/channel');
    const connected = ch.connectHost();
    ch.post({ type: 'shortcut', key: 'save' });
    expect(sent).toEqual([]);
    connect();
    await connected;
    ch.post({ type: 'result', id: 7, value: { count: 2 } });
    expect(sent).toEqual(['{"type":"shortcut","key":"save"}', '{"type":"result","id":7,"value":{"count":2}}']);
    expect(w.__ovMessages).toBeUndefined();
  });
});

describe('payloads', () => {
  it.each([
    ['a text set aside', 'texte é 😀', 'texte é 😀'],
    ['nothing under that id', null, 'no longer available'],
    ['something that is not text', [], 'no longer available'],
  ] as const)('%s', async (_name, answer, expected) => {
    const asked: number[] = [];
    const w = window as W;
    w.qt = { webChannelTransport: {} };
    w.QWebChannel = function QWebChannel(_t: unknown, ready: (c: unknown) => void) {
      ready({ objects: { host: {
        postMessage: () => {},
        takePayload: (id: number, done: (v: unknown) => void) => {
          asked.push(id);
          setTimeout(() => done(answer), 0);
        },
      } } });
    };
    const ch = await import('../src/host/channel');
    const taken = ch.takePayload(3);
    if (typeof answer === 'string') await expect(taken).resolves.toBe(expected);
    else await expect(taken).rejects.toThrow(expected);
    expect(asked).toEqual([3]);
  });

  it('outside the program there is nothing to take', async () => {
    const ch = await import('../src/host/channel');
    await expect(ch.takePayload(1)).rejects.toThrow();
  });
});

describe('shortcuts', () => {
  const key = (k: string, mods: Partial<KeyboardEvent> = {}) =>
    shortcutOf({ key: k, ctrlKey: true, metaKey: false, shiftKey: false, altKey: false, ...mods });
  it.each([
    ['s', {}, 'save'], ['S', { shiftKey: true }, 'saveAs'], ['o', {}, 'open'], ['n', {}, 'new'],
    ['p', {}, 'print'], ['f', {}, 'find'], ['h', {}, 'replace'],
    ['b', {}, null], ['s', { ctrlKey: false }, null], ['s', { altKey: true }, null],
    ['F', { shiftKey: true }, null],
  ] as const)('Ctrl+%s %j → %s', (k, mods, expected) => {
    expect(key(k, mods)).toBe(expected);
  });
});

describe('dropped files', () => {
  it('Base64 of every byte value, and of large files in chunks', () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(Uint8Array.from(atob(toBase64(all)), (c) => c.charCodeAt(0))).toEqual(all);
    const big = new Uint8Array(200_000).fill(65);
    expect(toBase64(big)).toBe(btoa('A'.repeat(200_000)));
  });
});

describe('request results', () => {
  it.each([
    ['a short text goes inside the result message', 'court', false],
    ['a long text goes as the argument of its own call', 'x'.repeat(70000), true],
    ['anything but text goes inside the result message', { count: 70000 }, false],
  ] as const)('%s', async (_name, value, direct) => {
    const sent: string[] = [];
    const texts: Array<[number, string]> = [];
    const w = window as W;
    w.qt = { webChannelTransport: {} };
    w.QWebChannel = function QWebChannel(_t: unknown, ready: (c: unknown) => void) {
      ready({ objects: { host: {
        postMessage: (s: string) => sent.push(s),
        postResultText: (id: number, text: string) => texts.push([id, text]),
      } } });
    };
    const ch = await import('../src/host/channel');
    await ch.connectHost();
    ch.postResult(5, value);
    if (direct) {
      expect(texts).toEqual([[5, value]]);
      expect(sent).toEqual([]);
    } else {
      expect(texts).toEqual([]);
      expect(sent).toEqual([JSON.stringify({ type: 'result', id: 5, value })]);
    }
  });
});
