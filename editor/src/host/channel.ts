// The only module that talks to the program. Inside the program's web view Qt's web channel
// carries each message as one JSON text; anywhere else (tests, a plain browser) messages are
// pushed onto window.__ovMessages so they can be read back.

import type { WrapMode } from './protocol';

export type HostMessage =
  | { type: 'ready' }
  | StateMessage
  | ({ type: 'stats' } & DocStatsMessage)
  | { type: 'dirty' }
  | { type: 'result'; id: number; value?: unknown; error?: string }
  | { type: 'shortcut'; key: ShortcutKey }
  | { type: 'dropFile'; name: string; base64: string }
  | { type: 'openLink'; href: string }
  // An undo or redo brought back an earlier page setup: the program's own record of it.
  | { type: 'page'; setup: string }
  | { type: 'log'; level: 'info' | 'warn' | 'error'; message: string };

// The formatting at the caret. Optional keys are left out when there is nothing to say (no
// colour of its own, no link); feature modules may add keys of their own.
export interface StateMessage {
  type: 'state';
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  superscript: boolean;
  subscript: boolean;
  fontFamily: string;
  fontSize: number;
  color?: string;
  highlight?: string;
  link?: string;
  align: string;
  heading: number;
  lineHeight?: number;
  bulletList: boolean;
  orderedList: boolean;
  paragraphBorder: boolean;
  inTable: boolean;
  inCadre: boolean;
  object: ObjectState | null;
  hasSelection: boolean;
  canUndo: boolean;
  canRedo: boolean;
  [key: string]: unknown;
}

// The selected object; a kind may add members of its own.
export interface ObjectState {
  kind: string;
  wrap: WrapMode;
  widthCm?: number;
  x: number;
  y: number;
  z: number;
  [member: string]: unknown;
}

export interface DocStatsMessage {
  words: number;
  chars: number;
  charsNoSpaces: number;
  paragraphs: number;
  pages: number;
  currentPage: number;
}

export type ShortcutKey = 'save' | 'saveAs' | 'open' | 'new' | 'print' | 'find' | 'replace';

interface HostObject {
  postMessage(json: string): void;
  postResultText?(id: number, text: string): void;
  takePayload?(id: number, done: (text: unknown) => void): void;
}

interface QtWindow {
  QWebChannel?: new (transport: unknown, ready: (ch: { objects: { host?: HostObject } }) => void) => unknown;
  qt?: { webChannelTransport?: unknown };
  __ovMessages?: unknown[];
}

let host: HostObject | null = null;
let connected = false;
const queue: string[] = [];
const connectWaiters: Array<() => void> = [];

function deliver(text: string): void {
  if (host) host.postMessage(text);
  else {
    const w = window as unknown as QtWindow;
    (w.__ovMessages ??= []).push(JSON.parse(text));
  }
}

// Resolves once messages can reach the program (at once outside Qt).
export function connectHost(): Promise<void> {
  if (connected) return Promise.resolve();
  const w = window as unknown as QtWindow;
  return new Promise((resolve) => {
    connectWaiters.push(resolve);
    if (connectWaiters.length > 1) return;
    const done = () => {
      connected = true;
      for (const text of queue.splice(0)) deliver(text);
      for (const r of connectWaiters.splice(0)) r();
    };
    if (w.QWebChannel && w.qt?.webChannelTransport) {
      new w.QWebChannel(w.qt.webChannelTransport, (ch) => {
        host = ch.objects.host ?? null;
        done();
      });
    } else {
      w.__ovMessages ??= [];
      done();
    }
  });
}

// Messages sent before the channel is up wait in order and leave as soon as it connects.
export function post(message: HostMessage): void {
  const text = JSON.stringify(message);
  if (connected) deliver(text);
  else queue.push(text);
}

// Long texts answering a request (a whole document) go as the plain argument of their own call:
// the program then takes them without parsing them a second time out of a JSON message.
export const LARGE_RESULT = 65536;

export function postResult(id: number, value: unknown): void {
  if (typeof value === 'string' && value.length >= LARGE_RESULT && connected && host?.postResultText) {
    host.postResultText(id, value);
    return;
  }
  post({ type: 'result', id, value: value === undefined ? null : value });
}

export function log(level: 'info' | 'warn' | 'error', message: string): void {
  post({ type: 'log', level, message });
}

// A text the program set aside for a request (a whole document), fetched through the channel.
export async function takePayload(id: number): Promise<string> {
  await connectHost();
  const take = host?.takePayload;
  if (!host || !take) throw new Error('no program to take the document from');
  const text = await new Promise<unknown>((resolve) => take.call(host, id, resolve));
  if (typeof text !== 'string') throw new Error('document no longer available');
  return text;
}
