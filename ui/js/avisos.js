// The update strip under the title bar.

const Avisos = (function () {
  const { pagina } = Estado;
  const { $, textoDe, numeroDe, masNueva } = Formato;

  function pintarActualizacion() {
    var datos = pagina.datos;
    if (!datos) return;
    var u = pagina.actualizacion || datos.actualizacion || { estado: 'manual' };
    var l = datos.launcher || {};
    var version = textoDe(u.version);
    var nueva = textoDe(l.version);
    var texto = '';
    var barra = false;
    var descargar = false;
    var reiniciar = false;
    if (u.estado === 'descargando') {
      var pct = numeroDe(u.porcentaje);
      texto = 'Descargando la versión nueva del launcher' + (version ? ' (v' + version + ')' : '') + '… ' + pct + '%';
      barra = true;
      $('progreso-actualizacion').firstElementChild.style.width = pct + '%';
    } else if (u.estado === 'lista') {
      texto = 'La versión v' + version + ' está lista. Se instala sola al cerrar el launcher.';
      reiniciar = true;
    } else if (u.estado !== 'buscando' && nueva && textoDe(l.descarga) && masNueva(nueva, datos.version)) {
      texto = 'Hay una versión nueva del launcher (v' + nueva + ').';
      descargar = true;
    }
    $('texto-actualizacion').textContent = texto;
    $('actualizacion').hidden = !texto;
    $('progreso-actualizacion').hidden = !barra;
    $('descargar-version').hidden = !descargar;
    $('reiniciar-actualizar').hidden = !reiniciar;
  }

  return { pintarActualizacion };
})();
