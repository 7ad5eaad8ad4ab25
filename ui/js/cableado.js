// Wiring: listeners, the core's events and the start-up fetch, once every namespace exists.

const Cableado = (function () {
  const { pagina } = Estado;
  const { $, nada } = Formato;
  const { pintarArranque, conectar } = Dock;
  const { pintarActualizacion } = Avisos;
  const { limpiarCache, revisarMods, enviarReporte } = Ayuda;
  const { refrescar, cambiarAjustes, alClic } = Pintar;
  const { arrancarRelojes, recibirDatos } = Movimiento;
  const { arrancar: arrancarDecorados } = Decorados;

  function arrancar() {
    arrancarDecorados();
    $('conectar').addEventListener('click', conectar);
    $('limpiar-cache').addEventListener('click', limpiarCache);
    $('revisar-mods').addEventListener('click', revisarMods);
    $('reporte').addEventListener('submit', enviarReporte);
    document.querySelectorAll('[data-ajuste]').forEach(function (c) {
      c.addEventListener('change', function () {
        var cambios = {};
        cambios[c.getAttribute('data-ajuste')] = c.checked;
        cambiarAjustes(cambios);
      });
    });
    document.addEventListener('keydown', function (e) {
      if (!e.ctrlKey || !e.shiftKey || e.code !== 'KeyD') return;
      var datos = pagina.datos;
      if (pagina.vista !== 'ajustes' || !datos) return;
      e.preventDefault();
      cambiarAjustes({ desarrolladorVisible: !(datos.ajustes && datos.ajustes.desarrolladorVisible) });
    });
    document.addEventListener('click', alClic);
    document.querySelector('.barra').addEventListener('dblclick', function (e) {
      if (e.target instanceof Element && e.target.closest('.barra-botones, button')) return;
      launcher.ventana('maximizar').catch(nada);
    });

    launcher.alActualizar(function (u) { pagina.actualizacion = u; pintarActualizacion(); }).catch(nada);
    launcher.alDatos(recibirDatos).catch(nada);
    launcher.alArranque(pintarArranque).catch(nada);
    launcher.alMaximizar(function (m) { document.body.classList.toggle('maximizada', m === true); }).catch(nada);

    arrancarRelojes();
    refrescar();
  }

  return { arrancar };
})();

Cableado.arrancar();
