import type { Editor } from '@tiptap/core';

import type { StateMessage } from '../host/channel';
import {
  PROTOCOL, type ArgDecl, type ArgsDecl, type CommandArgs, type CommandName, type RequestArgs,
  type RequestName,
} from '../host/protocol';

// Every feature module adds its commands, requests and state keys here, so a new object kind
// (equations, shapes...) plugs in as one more module without touching the others. Only names
// the protocol declares can be registered, and a handler receives its record already read
// through that declaration.

export type Args = Record<string, unknown>;
export type CommandTable = { [N in CommandName]?: (editor: Editor, args: CommandArgs<N>) => void };
export type RequestTable = {
  [N in RequestName]?: (editor: Editor, args: RequestArgs<N>) => unknown | Promise<unknown>;
};
export type CommandHandler = (editor: Editor, args: Args) => void;
export type RequestHandler = (editor: Editor, args: Args) => unknown | Promise<unknown>;
export type StateContributor = (editor: Editor, state: StateMessage) => void;

const commands = new Map<string, CommandHandler>();
const requests = new Map<string, RequestHandler>();
const stateContributors: StateContributor[] = [];

export class ArgumentError extends Error {}

function declared(table: Record<string, ArgsDecl>, name: string): ArgsDecl | undefined {
  return Object.prototype.hasOwnProperty.call(table, name) ? table[name] : undefined;
}

function register(
  what: 'command' | 'request', decls: Record<string, ArgsDecl>, into: Map<string, RequestHandler>,
  table: Record<string, ((editor: Editor, args: never) => unknown) | undefined>,
): void {
  for (const [name, fn] of Object.entries(table)) {
    const decl = declared(decls, name);
    // A programming error: the protocol is the one list the program is checked against.
    if (!decl) throw new Error(`${what} ${name} is not declared in the page protocol`);
    if (!fn) continue;
    into.set(name, (editor, args) => fn(editor, readArgs(decl, args) as never));
  }
}

export function registerCommands(table: CommandTable): void {
  register('command', PROTOCOL.commands, commands, table);
}

export function registerRequests(table: RequestTable): void {
  register('request', PROTOCOL.requests, requests, table);
}

export function registerState(fn: StateContributor): void {
  stateContributors.push(fn);
}

export function commandHandler(name: string): CommandHandler | undefined {
  return commands.get(name);
}

export function requestHandler(name: string): RequestHandler | undefined {
  return requests.get(name);
}

export function registeredCommands(): string[] {
  return [...commands.keys()];
}

export function registeredRequests(): string[] {
  return [...requests.keys()];
}

export function contributeState(editor: Editor, state: StateMessage): void {
  for (const fn of stateContributors) fn(editor, state);
}

// A record read through its declaration: members it does not declare are left out, so a
// handler cannot depend on anything the protocol does not list.
export function readArgs(decl: ArgsDecl, args: Args): Args {
  const out: Args = {};
  for (const [key, d] of Object.entries(decl)) {
    const v = readArg(d, args, key);
    if (v !== undefined) out[key] = v;
  }
  return out;
}

function readArg(d: ArgDecl, args: Args, key: string): unknown {
  const v = args[key];
  if ('optional' in d && d.optional && (v === undefined || v === null)) return undefined;
  switch (d.type) {
    case 'text':
      return v === null && d.nullable ? null : argString(args, key);
    case 'number':
      return argNumber(args, key, d.min, d.max);
    case 'boolean':
      return argBool(args, key);
    case 'colour':
      return argColor(args, key);
    case 'oneOf':
      return argOneOf(args, key, d.values);
  }
}

// Argument readers: a missing or wrong-typed member is an ArgumentError naming it.
export function argString(args: Args, key: string): string {
  const v = args[key];
  if (typeof v !== 'string') throw new ArgumentError(`argument "${key}" must be a text`);
  return v;
}

export function argNumber(args: Args, key: string, lo = -Infinity, hi = Infinity): number {
  const v = args[key];
  if (typeof v !== 'number' || !Number.isFinite(v)) {
    throw new ArgumentError(`argument "${key}" must be a number`);
  }
  return Math.min(hi, Math.max(lo, v));
}

export function argBool(args: Args, key: string): boolean {
  const v = args[key];
  if (typeof v !== 'boolean') throw new ArgumentError(`argument "${key}" must be true or false`);
  return v;
}

// A colour member that may be null ("no colour"); only CSS hex colours are accepted.
export function argColor(args: Args, key: string): string | null {
  const v = args[key];
  if (v === null || v === undefined) return null;
  if (typeof v === 'string' && /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(v.trim())) {
    return v.trim().toUpperCase();
  }
  throw new ArgumentError(`argument "${key}" must be a colour #RRGGBB or null`);
}

export function argOneOf<T extends string>(args: Args, key: string, values: readonly T[]): T {
  const v = args[key];
  if (typeof v === 'string' && (values as readonly string[]).includes(v)) return v as T;
  throw new ArgumentError(`argument "${key}" must be one of ${values.join(', ')}`);
}
