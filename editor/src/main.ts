import './styles.css';

import { EditorApp, type OvApi } from './app';
import { log } from './host/channel';
import { installFonts } from './fonts';

declare global {
  interface Window {
    ov?: OvApi;
    ovApp?: EditorApp;
  }
}

installFonts();
const app = new EditorApp(document.getElementById('app')!);
window.ov = app.api();
window.ovApp = app;
window.addEventListener('error', (e) => log('error', `${e.message} (${e.filename}:${e.lineno})`));
window.addEventListener('unhandledrejection', (e) => log('error', String(e.reason)));
void app.start();
