// The start view painting less: its veil and shadows painted once look as the style's own
// gradients and shadows (the same view drawn both ways, compared pixel by pixel).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, captura } from './soporte.mjs';

const e = entorno(test);

// Largest difference of a colour channel, 0 to 255, that a pixel may show. Most of the view
// differs by 3 at most (gradients dithered and blurs rounded otherwise); up to 12 where the
// next card's shadow falls on a card's bottom border (the style draws it over the border,
// the image under the card) and at the logo's edges (the filter draws the logo through a
// layer of its own). A decoration left out differs by 20 to 50 over a bright photo.
const TOLERANCIA = 16;

// Pixels of two PNG screenshots, decoded by the page itself.
async function diferencias(p, a, b) {
  return p.evaluate(async ([a, b, tolerancia]) => {
    const leer = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(img.width, img.height);
      const x = c.getContext('2d');
      x.drawImage(img, 0, 0);
      return { ancho: img.width, datos: x.getImageData(0, 0, img.width, img.height).data };
    };
    const [uno, otro] = await Promise.all([leer(a), leer(b)]);
    let maxima = 0, donde = null, fuera = 0;
    for (let i = 0; i < uno.datos.length; i++) {
      const d = Math.abs(uno.datos[i] - otro.datos[i]);
      if (d > tolerancia) fuera++;
      if (d > maxima) { maxima = d; const px = i >> 2; donde = [px % uno.ancho, Math.floor(px / uno.ancho)]; }
    }
    return { maxima, donde, fuera, iguales: uno.datos.length === otro.datos.length };
  }, [a.toString('base64'), b.toString('base64'), TOLERANCIA]);
}

// The elements whose image is painted once: the veil, the logo and every card shown.
function pintables() {
  window.__pintables = () => [document.querySelector('#v-inicio .fondo-velo'), document.querySelector('#v-inicio .logo'),
    ...[...document.querySelectorAll('#v-inicio .tarjeta')].filter((t) => !t.closest('[hidden]'))];
}

for (const [ancho, alto] of [[1240, 760], [1040, 640]]) {
  test(`the start view at ${ancho}x${alto} looks the same with its decorations painted once`, async () => {
    const d = e.datos();
    // Without FiveM its card shows too: every kind of card of the view.
    d.fivem = false;
    const p = await e.abrir({ ancho, alto, respuestas: { datos: d } });
    await p.waitForFunction(() => document.getElementById('pie-foto').hidden === false);
    await p.evaluate(pintables);
    await p.waitForFunction(() => window.__pintables().every((el) => el.classList.contains('pintada')), null, { polling: 20 });
    assert.equal(await p.evaluate(() => window.__pintables().length), 7);
    // The photo and the pulses held still, so that only the drawing differs. Chromium draws
    // the text over an element with a filter (the logo's old shadow) a little differently
    // (up to 21 levels, with or without the shadow); the motto and the stripe under the logo
    // are left out of both drawings, the shadow where they lie is compared.
    await p.addStyleTag({ content: '*, *::before, *::after { animation: none !important; transition: none !important; } ' +
      '#lema, .franja { visibility: hidden; }' });
    for (const foto of ['la de la semana', 'blanca']) {
      // A bright photo shows most of what lies over it.
      if (foto === 'blanca') await p.addStyleTag({ content: '.fondo-capa { background: #fff !important; }' });
      await p.evaluate(() => document.querySelectorAll('.sin-pintar').forEach((el) => el.classList.replace('sin-pintar', 'pintada')));
      const nueva = await p.screenshot();
      if (foto !== 'blanca') await captura(p, `decorados-${ancho}x${alto}`);
      await p.evaluate(() => document.querySelectorAll('.pintada').forEach((el) => el.classList.replace('pintada', 'sin-pintar')));
      const vieja = await p.screenshot();
      const r = await diferencias(p, nueva, vieja);
      assert.ok(r.iguales);
      assert.ok(r.maxima <= TOLERANCIA, `foto ${foto}: diferencia de ${r.maxima} en ${r.donde}; ${r.fuera} valores de más de ${TOLERANCIA}`);
    }
  });
}
