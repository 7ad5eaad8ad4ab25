// The page's own script: paints the data record and turns clicks into bridge calls.
// Built from ui/js/*.js, joined in the order of ui/js/app.lista into one strict script.

const Estado = (function () {
  // Everything the page remembers between paints, in one place; lost on reload.
  var pagina = {
    datos: null,                          // the last data record, null until the first one
    enEspera: null,                       // a record pushed while hidden, painted when shown
    web: 'https://toravelkelvane.es',     // base of data-web links; the record's `web` wins
    vista: 'inicio',
    fondos: [],                           // background photos in use
    fondoActual: -1,
    capaVisible: 'a',
    novedadElegida: 0,
    claveDetalle: '',                     // key of the news detail now painted
    entrando: false,                      // a sign-in is under way
    actualizacion: null,                  // last update state pushed by the core
    temporizadores: { mensaje: 0, arranque: 0, conectar: 0 }
  };

  return { pagina };
})();
