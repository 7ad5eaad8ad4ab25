// The help view's tools: cache clearing, the mods check and the bug report form.
import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { entorno, texto, textos, mostrado, llamadas, responder, asentar, emitir } from './soporte.mjs';

const e = entorno({ before, after, afterEach });

async function abrirAyuda(respuestas) {
  const p = await e.abrir({ respuestas: { datos: e.datos(), ...respuestas } });
  await p.locator('.menu-item[data-vista="ayuda"]').click();
  return p;
}

describe('cache tool', () => {
  it('disables its button while it runs and reports what was cleared', async () => {
    const p = await abrirAyuda({ fivem_limpiar: { manual: true } });
    const boton = p.locator('#limpiar-cache');
    const casos = [
      [{ ok: true, bytes: 1572864, parcial: true }, 'resultado ok',
        'Listo: 2 MB de caché borrada (algún archivo estaba en uso). La próxima vez que entres tardará un poco más en cargar.'],
      [{ ok: true, bytes: 1610612736, parcial: false }, 'resultado ok',
        'Listo: 1.5 GB de caché borrada. La próxima vez que entres tardará un poco más en cargar.'],
      [{ ok: true, bytes: 0, parcial: false }, 'resultado ok', 'La caché ya estaba limpia.'],
      [{ ok: false, error: 'Cierra FiveM antes de limpiar la caché.' }, 'resultado error', 'Cierra FiveM antes de limpiar la caché.']
    ];
    for (const [respuesta, clase, linea] of casos) {
      await boton.click();
      assert.equal(await boton.isDisabled(), true);
      assert.equal(await texto(p, '#limpiar-cache'), 'Limpiando…');
      assert.equal(await mostrado(p, '#resultado-cache'), false);
      await responder(p, 'fivem_limpiar', respuesta);
      await asentar(p);
      assert.equal(await boton.isDisabled(), false);
      assert.equal(await texto(p, '#limpiar-cache'), 'Limpiar caché');
      assert.equal(await p.getAttribute('#resultado-cache', 'class'), clase);
      assert.equal(await texto(p, '#resultado-cache'), linea);
    }
  });
});

describe('mods tool', () => {
  const entrada = (nombre, carpeta, tipo, bytes, esCarpeta = false) => ({ nombre, carpeta, tipo, bytes, esCarpeta });
  const CASOS = [
    ['a failed check', { ok: false, error: 'No encontramos la carpeta de FiveM en este ordenador.' },
      ['error:No encontramos la carpeta de FiveM en este ordenador.'], []],
    ['empty folders', { ok: true, carpeta: 'C:\\FiveM.app', archivos: [] },
      ['ok:No tienes nada en mods ni en plugins. Todo en orden.'], []],
    ['visual things only', { ok: true, carpeta: 'C:\\FiveM.app', archivos: [entrada('reshade.ini', 'plugins', 'visual', 2048)] },
      ['ok:Solo hay cosas visuales (ReShade o parecidos). No deberían darte problemas.'], ['Visual plugins\\reshade.ini 2 KB']],
    ['one to review', { ok: true, carpeta: 'C:\\FiveM.app', archivos: [
      entrada('menu.asi', 'plugins', 'riesgo', 5242880), entrada('texturas', 'mods', 'visual', null, true),
      entrada('leeme.txt', 'mods', 'info', 0)] },
    ['error:Hay 1 archivo que conviene revisar. Si alguno es un menú, un trainer o algo que te da ventaja, quítalo antes de entrar.'],
    ['Riesgo plugins\\menu.asi 5 MB', 'Visual mods\\texturas carpeta', 'Otro mods\\leeme.txt']],
    ['two to review', { ok: true, carpeta: 'C:\\FiveM.app', archivos: [
      entrada('scripts.dll', 'plugins', 'riesgo', null, true), entrada('x.rpf', 'mods', 'aviso', 1536)] },
    ['error:Hay 2 archivos que conviene revisar. Si alguno es un menú, un trainer o algo que te da ventaja, quítalo antes de entrar.'],
    ['Riesgo plugins\\scripts.dll carpeta', 'Revisa mods\\x.rpf 2 KB']],
    ['a listing cut short, counted whole', { ok: true, carpeta: 'C:\\FiveM.app', total: 900, revisar: 640, archivos: [
      entrada('menu.asi', 'plugins', 'riesgo', 5242880), entrada('reshade.ini', 'plugins', 'visual', 2048)] },
    ['error:Hay 640 archivos que conviene revisar. Si alguno es un menú, un trainer o algo que te da ventaja, quítalo antes de entrar.'],
    ['Riesgo plugins\\menu.asi 5 MB', 'Visual plugins\\reshade.ini 2 KB']]
  ];
  for (const [nombre, respuesta, lineas, filas] of CASOS) {
    it(`lists ${nombre}`, async () => {
      const p = await abrirAyuda({ fivem_mods: { manual: true }, fivem_carpeta: true });
      await p.locator('#revisar-mods').click();
      assert.equal(await p.locator('#revisar-mods').isDisabled(), true);
      await responder(p, 'fivem_mods', respuesta);
      await asentar(p);
      assert.equal(await p.locator('#revisar-mods').isDisabled(), false);
      assert.equal(await texto(p, '#revisar-mods'), 'Revisar otra vez');
      assert.equal(await mostrado(p, '#resultado-mods'), true);
      assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#resultado-mods .resultado')]
        .map((r) => r.className.replace('resultado ', '') + ':' + r.textContent)), lineas);
      assert.deepEqual(await textos(p, '#resultado-mods .mod'), filas);
      if (filas.length) {
        assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.mod .insignia')].map((b) => b.className)),
          respuesta.archivos.map((a) => 'insignia ' + { riesgo: 'mal', aviso: 'beta', visual: 'ok', info: 'gris' }[a.tipo]));
        await p.locator('[data-carpeta="mods"]').click();
        await p.locator('[data-carpeta="plugins"]').click();
        assert.deepEqual((await llamadas(p, 'fivem_carpeta')).map((l) => l.argumentos), [{ cual: 'mods' }, { cual: 'plugins' }]);
      } else {
        assert.equal(await p.locator('[data-carpeta]').count(), 0);
      }
    });
  }
});

describe('report form', () => {
  it('sends title, text and the two boxes in that order, then thanks and empties the fields', async () => {
    const p = await abrirAyuda({ reporte: { manual: true } });
    await p.locator('#reporte-titulo').fill('  Se cierra al cargar  ');
    await p.locator('#reporte-texto').fill('Entro y se cierra.');
    await p.locator('label.casilla:has(#reporte-crash)').click();
    await p.locator('#enviar-reporte').click();
    const enviado = await p.evaluate(() => JSON.stringify(window.__llamadas.filter((l) => l.comando === 'reporte')[0].argumentos));
    assert.equal(enviado, '{"datos":{"titulo":"  Se cierra al cargar  ","texto":"Entro y se cierra.","log":true,"crash":false}}');
    assert.equal(await p.locator('#enviar-reporte').isDisabled(), true);
    assert.equal(await texto(p, '#enviar-reporte'), 'Enviando…');
    assert.equal(await p.getAttribute('#resultado-reporte', 'class'), 'resultado');
    assert.equal(await texto(p, '#resultado-reporte'), 'Juntando el log y enviando…');
    // The browser's own submission would have reloaded the page.
    assert.equal(await p.evaluate(() => typeof window.__llamadas), 'object');
    await responder(p, 'reporte', { ok: true, id: 4021, adjuntos: ['log CitizenFX_log_2026-04-04T180000.log'] });
    await asentar(p);
    assert.equal(await p.locator('#enviar-reporte').isDisabled(), false);
    assert.equal(await texto(p, '#enviar-reporte'), 'Enviar reporte');
    assert.equal(await p.getAttribute('#resultado-reporte', 'class'), 'resultado ok');
    assert.equal(await texto(p, '#resultado-reporte'), '¡Gracias! Reporte n.º 4021 enviado con el log. El staff lo revisará en cuanto pueda.');
    assert.equal(await p.locator('#reporte-titulo').inputValue(), '');
    assert.equal(await p.locator('#reporte-texto').inputValue(), '');
    assert.deepEqual([await p.locator('#reporte-log').isChecked(), await p.locator('#reporte-crash').isChecked()], [true, false]);
  });

  it('names the attachments that went along', async () => {
    const p = await abrirAyuda({ reporte: { manual: true } });
    const casos = [
      [[], '¡Gracias! Reporte n.º 7 enviado. El staff lo revisará en cuanto pueda.'],
      [['log CitizenFX_log_1.log', 'crash 1.dmp'], '¡Gracias! Reporte n.º 7 enviado con el log y el crash. El staff lo revisará en cuanto pueda.'],
      [['crash 1.dmp'], '¡Gracias! Reporte n.º 7 enviado con el crash. El staff lo revisará en cuanto pueda.']
    ];
    for (const [adjuntos, linea] of casos) {
      await p.locator('#enviar-reporte').click();
      await responder(p, 'reporte', { ok: true, id: 7, adjuntos });
      await asentar(p);
      assert.equal(await texto(p, '#resultado-reporte'), linea);
    }
  });

  it('shows a failure as an error and keeps what was typed', async () => {
    const p = await abrirAyuda({ reporte: { ok: false, error: 'El título es demasiado corto.' } });
    await p.locator('#reporte-titulo').fill('x');
    await p.locator('#enviar-reporte').click();
    await asentar(p);
    assert.equal(await p.getAttribute('#resultado-reporte', 'class'), 'resultado error');
    assert.equal(await texto(p, '#resultado-reporte'), 'El título es demasiado corto.');
    assert.equal(await p.locator('#reporte-titulo').inputValue(), 'x');
  });

  it('without a signed-in player the form gives way to the sign-in prompt', async () => {
    const d = e.datos();
    const p = await abrirAyuda({});
    assert.equal(await mostrado(p, '#reporte'), true);
    await emitir(p, 'datos', { ...d, cuenta: null });
    assert.equal(await mostrado(p, '#reporte'), false);
    assert.equal(await mostrado(p, '#reporte-sin-cuenta'), true);
    assert.equal(await texto(p, '#reporte-sin-cuenta'),
      'Para mandar reportes tienes que entrar con Discord, así el staff puede contestarte. Entrar con Discord');
  });
});
