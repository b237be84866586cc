import { describe, expect, it } from 'vitest';

import { EditorApp } from '../src/app';
import {
  ArgumentError, readArgs, registerCommands, registerRequests, registeredCommands, registeredRequests,
  type Args,
} from '../src/commands/registry';
import { PROTOCOL, protocolDocument, type ArgsDecl } from '../src/host/protocol';

const sorted = (xs: Iterable<string>) => [...xs].sort();

describe('the declared protocol', () => {
  it('is exactly what the whole page registers', () => {
    // The app registers the view commands; its imports register every feature module.
    const root = document.createElement('div');
    document.body.append(root);
    const app = new EditorApp(root);
    try {
      expect(sorted(registeredCommands())).toEqual(sorted(Object.keys(PROTOCOL.commands)));
      expect(sorted(registeredRequests())).toEqual(sorted(Object.keys(PROTOCOL.requests)));
    } finally {
      app.destroy();
    }
  });

  it('refuses to register a name it does not declare', () => {
    expect(() => registerCommands({ noSuchCommand: () => {} } as never)).toThrow('noSuchCommand');
    expect(() => registerRequests({ noSuchRequest: () => 1 } as never)).toThrow('noSuchRequest');
    expect(() => registerCommands({ toString: () => {} } as never)).toThrow('toString');
  });

  it('is written out as protocol.json: commands and requests keyed by name', () => {
    const doc = JSON.parse(protocolDocument());
    expect(Object.keys(doc)).toEqual(['commands', 'requests']);
    expect(doc.commands.bold).toEqual({ args: {} });
    expect(doc.commands.fontSize).toEqual({ args: { pt: { type: 'number', min: 1, max: 1638 } } });
    expect(doc.commands.objectWrap.args.mode.values).toEqual(['inline', 'squareLeft', 'squareRight', 'front', 'behind']);
    expect(doc.commands.objectPosition).toEqual({ args: { x: { type: 'number' }, y: { type: 'number' } } });
    expect(doc.requests.setHtml.args.html).toEqual({ type: 'text', optional: true });
    expect(Object.keys(doc.commands)).toHaveLength(Object.keys(PROTOCOL.commands).length);
    expect(Object.keys(doc.requests)).toHaveLength(Object.keys(PROTOCOL.requests).length);
  });
});

describe('reading an argument record through its declaration', () => {
  const decl = {
    t: { type: 'text' },
    tn: { type: 'text', nullable: true },
    to: { type: 'text', optional: true },
    n: { type: 'number', min: 1, max: 10 },
    b: { type: 'boolean' },
    c: { type: 'colour' },
    o: { type: 'oneOf', values: ['a', 'b'] },
  } as const satisfies ArgsDecl;
  const good = { t: 'x', tn: 'y', n: 5, b: false, c: '#abc', o: 'a' };

  it.each<[string, Args, Args]>([
    ['a full record, colours in upper case', good, { ...good, c: '#ABC' }],
    ['numbers clamped into range', { ...good, n: 99 }, { ...good, c: '#ABC', n: 10 }],
    ['null where allowed', { ...good, tn: null, c: null, to: null }, { ...good, tn: null, c: null }],
    ['a missing colour is none', { t: 'x', tn: 'y', n: 1, b: true, o: 'b' }, { t: 'x', tn: 'y', n: 1, b: true, c: null, o: 'b' }],
    ['members it does not declare left out', { ...good, to: 'z', extra: 1 }, { ...good, c: '#ABC', to: 'z' }],
  ])('%s', (_name, args, expected) => {
    expect(readArgs(decl, args)).toEqual(expected);
  });

  it.each<[string, Args, string]>([
    ['a missing text', { ...good, t: undefined }, 'argument "t" must be a text'],
    ['null for a text that is not nullable', { ...good, t: null }, 'argument "t" must be a text'],
    ['a number as text', { ...good, to: 3 }, 'argument "to" must be a text'],
    ['a text as number', { ...good, n: '5' }, 'argument "n" must be a number'],
    ['not a finite number', { ...good, n: Infinity }, 'argument "n" must be a number'],
    ['a text as boolean', { ...good, b: 'true' }, 'argument "b" must be true or false'],
    ['a colour name', { ...good, c: 'red' }, 'argument "c" must be a colour #RRGGBB or null'],
    ['CSS in a colour', { ...good, c: '#fff; x: y' }, 'argument "c" must be a colour #RRGGBB or null'],
    ['a value not listed', { ...good, o: 'c' }, 'argument "o" must be one of a, b'],
  ])('refuses %s', (_name, args, message) => {
    expect(() => readArgs(decl, args)).toThrow(ArgumentError);
    expect(() => readArgs(decl, args)).toThrow(message);
  });
});
