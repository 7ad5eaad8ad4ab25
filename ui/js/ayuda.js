// Help view: the cache and mods tools and the report form.

const Ayuda = (function () {
  const { pagina } = Estado;
  const { TIPO_MOD } = Tablas;
  const { $, de, textoDe, megas, lista } = Formato;
  const { copiar, campo, QUITAR, rellenar, poner } = Plantillas;
  const { pintarCuenta } = Cuenta;

  function resultado(el, texto, clase) {
    el.hidden = !texto;
    el.textContent = texto || '';
    el.className = 'resultado' + (clase ? ' ' + clase : '');
  }

  function lineaResultado(texto, clase) {
    var d = document.createElement('div');
    resultado(d, texto, clase);
    return d;
  }

  function limpiarCache() {
    var boton = $('limpiar-cache');
    var linea = $('resultado-cache');
    boton.disabled = true;
    boton.textContent = 'Limpiando…';
    resultado(linea, '', '');
    function fin() { boton.disabled = false; boton.textContent = 'Limpiar caché'; }
    launcher.limpiarCache().then(function (r) {
      fin();
      r = r || {};
      if (!r.ok) resultado(linea, r.error, 'error');
      else if (r.bytes > 0) {
        resultado(linea, 'Listo: ' + megas(r.bytes) + ' de caché borrada' + (r.parcial === true ? ' (algún archivo estaba en uso)' : '') +
          '. La próxima vez que entres tardará un poco más en cargar.', 'ok');
      } else resultado(linea, 'La caché ya estaba limpia.', 'ok');
    }, fin);
  }

  function revisarMods() {
    var boton = $('revisar-mods');
    var area = $('resultado-mods');
    boton.disabled = true;
    function fin() { boton.disabled = false; boton.textContent = 'Revisar otra vez'; }
    launcher.revisarMods().then(function (r) {
      fin();
      r = r || {};
      area.hidden = false;
      if (!r.ok) return poner(area, lineaResultado(r.error, 'error'));
      var archivos = lista(r.archivos);
      if (!archivos.length) return poner(area, lineaResultado('No tienes nada en mods ni en plugins. Todo en orden.', 'ok'));
      // A long listing reaches the page cut short; the core counts what needs a look in all of it.
      var n = typeof r.revisar === 'number' ? r.revisar
        : archivos.filter(function (a) { return a && (a.tipo === 'riesgo' || a.tipo === 'aviso'); }).length;
      var partes = [n > 0
        ? lineaResultado('Hay ' + n + ' archivo' + (n === 1 ? '' : 's') + ' que conviene revisar. Si alguno es un menú, un trainer o algo que te da ventaja, quítalo antes de entrar.', 'error')
        : lineaResultado('Solo hay cosas visuales (ReShade o parecidos). No deberían darte problemas.', 'ok')];
      archivos.forEach(function (a) {
        a = a || {};
        var tipo = de(TIPO_MOD, a.tipo);
        var fila = rellenar(copiar('mod'), {
          tipo: tipo ? tipo.texto : QUITAR,
          ruta: textoDe(a.carpeta) + '\\' + textoDe(a.nombre),
          tam: a.bytes > 0 ? megas(a.bytes) : a.esCarpeta ? 'carpeta' : ''
        });
        if (tipo) campo(fila, 'tipo').classList.add(tipo.clase);
        partes.push(fila);
      });
      partes.push(copiar('mods-botones'));
      poner.apply(null, [area].concat(partes));
    }, fin);
  }

  function enviarReporte(e) {
    e.preventDefault();
    var boton = $('enviar-reporte');
    var linea = $('resultado-reporte');
    var titulo = $('reporte-titulo');
    var texto = $('reporte-texto');
    boton.disabled = true;
    boton.textContent = 'Enviando…';
    resultado(linea, 'Juntando el log y enviando…', '');
    function fin() { boton.disabled = false; boton.textContent = 'Enviar reporte'; }
    launcher.reporte({
      titulo: titulo.value,
      texto: texto.value,
      log: $('reporte-log').checked,
      crash: $('reporte-crash').checked
    }).then(function (r) {
      fin();
      r = r || {};
      if (r.ok) {
        var adjuntos = lista(r.adjuntos);
        var s = '¡Gracias! Reporte n.º ' + textoDe(r.id) + ' enviado';
        if (adjuntos.length >= 2) s += ' con el log y el crash';
        else if (adjuntos.length === 1) s += ' con ' + (/^log/.test(textoDe(adjuntos[0])) ? 'el log' : 'el crash');
        resultado(linea, s + '. El staff lo revisará en cuanto pueda.', 'ok');
        titulo.value = '';
        texto.value = '';
      } else {
        resultado(linea, r.error, 'error');
        if (!(pagina.datos && pagina.datos.cuenta)) pintarCuenta();
      }
    }, function () {
      fin();
      resultado(linea, '', '');
    });
  }

  return { limpiarCache, revisarMods, enviarReporte };
})();
