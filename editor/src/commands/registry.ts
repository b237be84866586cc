import type { Editor } from '@tiptap/core';

// Every feature module adds its commands, requests and state keys here, so a new object kind
// (equations, shapes...) plugs in as one more module without touching the others.

export type Args = Record<string, unknown>;
export type CommandHandler = (editor: Editor, args: Args) => void;
export type RequestHandler = (editor: Editor, args: Args) => unknown | Promise<unknown>;
export type StateContributor = (editor: Editor, state: Record<string, unknown>) => void;

const commands = new Map<string, CommandHandler>();
const requests = new Map<string, RequestHandler>();
const stateContributors: StateContributor[] = [];

export class ArgumentError extends Error {}

export function registerCommands(table: Record<string, CommandHandler>): void {
  for (const [name, fn] of Object.entries(table)) commands.set(name, fn);
}

export function registerRequests(table: Record<string, RequestHandler>): void {
  for (const [name, fn] of Object.entries(table)) requests.set(name, fn);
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

export function contributeState(editor: Editor, state: Record<string, unknown>): void {
  for (const fn of stateContributors) fn(editor, state);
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
