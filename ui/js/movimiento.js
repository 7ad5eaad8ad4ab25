// Decorative motion and the page's repeating timers.
//
// The drift, the pulses and the cross-fade are CSS animations, but left to themselves the
// web view redraws the whole window at the display's rate for a motion of a few pixels a
// second. So one timer drives all of them: each is paused as soon as it appears and moved
// to its own time on every step, about a dozen times a second, so that they all land in
// the same frame. Nothing runs while the page is hidden (tray or minimised).

var PASO_MOVIMIENTO = 83;
var DURACION_FUNDIDO = 1600;
// Each motion's own step (ms): the drift moves the picture's edge about 4 px a second at
// its fastest, so a step of a quarter second moves it a pixel; a pulse or a fade changes
// opacity quickly and takes every step. Steps of every motion fall on the same ticks.
var PASOS = { deriva: 250, latido: PASO_MOVIMIENTO, fundido: PASO_MOVIMIENTO };

var movimiento = { inicio: new WeakMap(), ultimo: new WeakMap(), relojes: [] };

// The step of a decorative animation, or 0 for any other (hovers, the change of view).
function pasoDe(a) {
  if (typeof CSSAnimation !== 'undefined' && a instanceof CSSAnimation) return de(PASOS, a.animationName) || 0;
  var capa = typeof CSSTransition !== 'undefined' && a instanceof CSSTransition && a.transitionProperty === 'opacity' &&
    a.effect && a.effect.target;
  return capa && capa.classList.contains('fondo-capa') ? PASOS.fundido : 0;
}

function pasoMovimiento() {
  var ahora = performance.now();
  document.getAnimations().forEach(function (a) {
    var paso = pasoDe(a);
    if (!paso) return;
    var inicio = movimiento.inicio.get(a);
    if (inicio === undefined) {
      inicio = ahora - (Number(a.currentTime) || 0);
      movimiento.inicio.set(a, inicio);
      a.pause();
    }
    // A view that is not shown needs no frames.
    var vista = a.effect.target.closest('.vista');
    if (vista && !vista.classList.contains('activa')) return;
    var t = Math.floor((ahora - inicio) / paso) * paso;
    var fin = a.effect.getComputedTiming().endTime;
    if (isFinite(fin) && ahora - inicio >= fin) return a.finish();
    if (movimiento.ultimo.get(a) === t) return;
    movimiento.ultimo.set(a, t);
    a.currentTime = t;
  });
}

// The leaving layer keeps its drift until it has faded out, so the picture does not jump.
function cruzarFondos(nueva, vieja) {
  var t = pagina.temporizadores;
  clearTimeout(t.fundido);
  nueva.classList.remove('saliendo');
  nueva.classList.add('visible');
  vieja.classList.remove('visible');
  vieja.classList.add('saliendo');
  t.fundido = setTimeout(function () { vieja.classList.remove('saliendo'); }, DURACION_FUNDIDO + 100);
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
  pintarEstado(pagina.datos.estado);
  pintarCuentaAtras();
  pintarEventos();
  pintarCuenta();
}

document.addEventListener('visibilitychange', function () {
  // Animations that appear while hidden (a repaint) wait paused too.
  document.documentElement.classList.toggle('quieta', document.hidden);
  if (document.hidden) {
    pararRelojes();
  } else {
    pintarTiempos();
    arrancarRelojes();
  }
});
