// Decorative motion and the page's repeating timers.
//
// The drift, the pulses and the cross-fade are CSS animations, but left to themselves the
// web view redraws the whole window at the display's rate for a motion of a few pixels a
// second. So one timer drives all of them: each is paused as soon as it appears and moved
// to its own time on every step, about a dozen times a second, so that they all land in
// the same frame. Nothing runs while the page is hidden (tray or minimised).

var PASO_MOVIMIENTO = 83;
var DURACION_FUNDIDO = 1600;
var DECORATIVAS = { deriva: true, latido: true };

var movimiento = { inicio: new WeakMap(), relojes: [] };

function decorativa(a) {
  if (typeof CSSAnimation !== 'undefined' && a instanceof CSSAnimation) return de(DECORATIVAS, a.animationName) === true;
  // The cross-fade of the background layers.
  return typeof CSSTransition !== 'undefined' && a instanceof CSSTransition && a.transitionProperty === 'opacity' &&
    !!a.effect && !!a.effect.target && a.effect.target.classList.contains('fondo-capa');
}

function pasoMovimiento() {
  var ahora = performance.now();
  document.getAnimations().forEach(function (a) {
    if (!decorativa(a)) return;
    var inicio = movimiento.inicio.get(a);
    if (inicio === undefined) {
      inicio = ahora - (Number(a.currentTime) || 0);
      movimiento.inicio.set(a, inicio);
      a.pause();
    }
    // A view that is not shown needs no frames.
    var objetivo = a.effect && a.effect.target;
    var vista = objetivo && objetivo.closest('.vista');
    if (vista && !vista.classList.contains('activa')) return;
    var t = ahora - inicio;
    var fin = a.effect.getComputedTiming().endTime;
    if (isFinite(fin) && t >= fin) a.finish();
    else a.currentTime = t;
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
