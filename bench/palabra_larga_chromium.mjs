// Opens a page in the system Chromium, as the page tests do, and prints what a script returns:
//   node palabra_larga_chromium.mjs URL PREPARADO MEDIDA  (as palabra_larga_webkit.py)
import { navegador } from '../tests/ui/soporte.mjs';

const [url, preparado, medida] = process.argv.slice(2);
const browser = await navegador();
try {
  const p = await browser.newPage({ viewport: { width: 1240, height: 760 } });
  await p.goto(url);
  await p.waitForFunction(preparado, null, { timeout: 300000 });
  console.log(await p.evaluate(medida));
} finally {
  await browser.close();
}
