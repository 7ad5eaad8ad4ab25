// Decorative motion and the page's repeating timers.
//
// The drift, the pulses and the cross-fade are CSS animations, but left to themselves the
// web view redraws the whole window at the display's rate for a motion of a few pixels a
// second. So one timer drives all of them: each is paused as soon as it appears and moved
// on the timer's ticks, about a dozen a second, so that moves that fall together share a
// frame. Nothing runs while the page is hidden (tray or minimised).

const Movimiento = (function () {
  const { pagina } = Estado;
  const { de, aparte } = Formato;
  const { pintarEstado, cambiarFondo, pintarCuentaAtras } = Inicio;
  const { pintarEventos } = Eventos;
  const { pintarCuenta } = Cuenta;
  const { pintar } = Pintar;

  var PASO_MOVIMIENTO = 83;
  // The drift and the pulses move in equal steps of what they show rather than of time:
  // 60 steps from one end of the drift to the other (about a pixel each at the picture's
  // edge) and 7 from a pulse's brightest to its faintest. Eased, they change slowly near
  // their ends, so equal steps there come seldom: the largest step is what a fixed quarter
  // second (drift) or tick (pulse) gave, with some 40 % fewer frames.
  var ESCALONES = { deriva: 60, latido: 7 };
  // CSS's named timing functions, as the control points of their cubic Bézier curves.
  var CURVAS = { ease: [0.25, 0.1, 0.25, 1], 'ease-in': [0.42, 0, 1, 1], 'ease-out': [0, 0, 0.58, 1],
    'ease-in-out': [0.42, 0, 0.58, 1] };

  // A step of the drift paints the whole view again, a pulse's a few pixels, yet every frame
  // costs the web view and the shell about the same few milliseconds before any painting. So
  // a step of the drift waits, up to this long and never past its next step, for another move
  // to share its frame.
  var ESPERA_DERIVA = 250;

  var movimiento = { inicio: new WeakMap(), ultimo: new WeakMap(), claves: new WeakMap(), espera: new WeakMap(), relojes: [] };

  function bezier(a, b, s) { return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s; }

  // The curve's parameter at which coordinate k (0 for x, 1 for y) reaches v; both rise.
  function parametroCurva(c, k, v) {
    var bajo = 0, alto = 1;
    for (var i = 0; i < 30; i++) {
      var medio = (bajo + alto) / 2;
      if (bezier(c[k], c[k + 2], medio) < v) bajo = medio; else alto = medio;
    }
    return (bajo + alto) / 2;
  }

  // The time (ms from the animation's start) at which it shows the state it has now, its
  // eased value rounded to its steps; or undefined when it moves by time alone.
  function tiempoEscalonado(a, t) {
    var n = a.animationName && de(ESCALONES, a.animationName);
    var tiempo = a.effect.getTiming();
    var duracion = Number(tiempo.duration);
    if (!n || !(duracion > 0)) return undefined;
    var vuelta = Math.floor(t / duracion);
    var avance = t / duracion - vuelta;
    var atras = tiempo.direction === 'alternate' && vuelta % 2 === 1;
    if (atras) avance = 1 - avance;
    var claves = movimiento.claves.get(a) || a.effect.getKeyframes();
    movimiento.claves.set(a, claves);
    if (claves.length < 2) return undefined;
    var i = 0;
    while (i < claves.length - 2 && avance >= claves[i + 1].computedOffset) i++;
    var desde = claves[i].computedOffset, hasta = claves[i + 1].computedOffset;
    if (!(hasta > desde)) return undefined;
    var curva = de(CURVAS, claves[i].easing) || [0, 0, 1, 1];
    var local = (avance - desde) / (hasta - desde);
    var valor = bezier(curva[1], curva[3], parametroCurva(curva, 0, local));
    // Going backwards the state shown is the step just passed, above.
    var escalon = (atras ? Math.ceil(valor * n - 1e-9) : Math.floor(valor * n + 1e-9)) / n;
    var x = bezier(curva[0], curva[2], parametroCurva(curva, 1, escalon));
    var fase = desde + x * (hasta - desde);
    return (vuelta + (atras ? 1 - fase : fase)) * duracion;
  }

  // The drift, a pulse or the cross-fade of the background layers; not a hover or the change of view.
  function decorativa(a) {
    if (typeof CSSAnimation !== 'undefined' && a instanceof CSSAnimation) return Boolean(de(ESCALONES, a.animationName));
    var capa = typeof CSSTransition !== 'undefined' && a instanceof CSSTransition && a.transitionProperty === 'opacity' &&
      a.effect && a.effect.target;
    return Boolean(capa && capa.classList.contains('fondo-capa'));
  }

  function pasoMovimiento() {
    var ahora = performance.now();
    var cambios = [];
    document.getAnimations().forEach(function (a) {
      if (!decorativa(a)) return;
      var inicio = movimiento.inicio.get(a);
      if (inicio === undefined) {
        inicio = ahora - (Number(a.currentTime) || 0);
        movimiento.inicio.set(a, inicio);
        a.pause();
      }
      // A view that is not shown needs no frames.
      var vista = a.effect.target.closest('.vista');
      if (vista && !vista.classList.contains('activa')) return;
      var fin = a.effect.getComputedTiming().endTime;
      if (isFinite(fin) && ahora - inicio >= fin) return a.finish();
      var t = tiempoEscalonado(a, ahora - inicio);
      if (t === undefined) t = Math.floor((ahora - inicio) / PASO_MOVIMIENTO) * PASO_MOVIMIENTO;
      if (movimiento.ultimo.get(a) === t) return;
      // A step that waited while the next one came due would be shown as one double step.
      var sigue = a.animationName === 'deriva' && tiempoEscalonado(a, ahora - inicio + ESPERA_DERIVA) !== t;
      cambios.push({ a: a, t: t, sigue: sigue });
    });
    var derivas = cambios.filter(function (c) { return c.a.animationName === 'deriva'; });
    derivas.forEach(function (c) { if (!movimiento.espera.has(c.a)) movimiento.espera.set(c.a, ahora); });
    var acompanada = derivas.length < cambios.length || derivas.some(function (c) {
      return c.sigue || ahora - movimiento.espera.get(c.a) >= ESPERA_DERIVA;
    });
    if (!acompanada) return;
    cambios.forEach(function (c) {
      movimiento.espera.delete(c.a);
      movimiento.ultimo.set(c.a, c.t);
      c.a.currentTime = c.t;
    });
  }

  function arrancarRelojes() {
    if (document.hidden || movimiento.relojes.length) return;
    movimiento.relojes = [
      setInterval(function () { if (pagina.fondos.length > 1) cambiarFondo(); }, 12000),
      setInterval(pintarCuentaAtras, 1000),
      setInterval(pasoMovimiento, PASO_MOVIMIENTO)
    ];
    pasoMovimiento();
  }

  function pararRelojes() {
    movimiento.relojes.forEach(clearInterval);
    movimiento.relojes = [];
  }

  // Relative times ("en 2 h", "hace 5 min") and the countdown as of now.
  function pintarTiempos() {
    if (!pagina.datos) return;
    aparte(function () { pintarEstado(pagina.datos.estado); });
    aparte(pintarCuentaAtras);
    aparte(pintarEventos);
    aparte(pintarCuenta);
  }

  // A record pushed while the page is hidden is painted when it shows: nobody sees it before.
  function recibirDatos(d) {
    if (!document.hidden) return pintar(d);
    pagina.enEspera = d;
  }

  document.addEventListener('visibilitychange', function () {
    // Animations that appear while hidden (a repaint) wait paused too.
    document.documentElement.classList.toggle('quieta', document.hidden);
    if (document.hidden) return pararRelojes();
    var d = pagina.enEspera;
    pagina.enEspera = null;
    if (d) pintar(d);
    else pintarTiempos();
    arrancarRelojes();
  });

  return { arrancarRelojes, recibirDatos };
})();
