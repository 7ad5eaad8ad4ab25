// The start view's static decorations, painted once into images.
//
// Without compositing the web view paints again everything over the drifting photo at each
// of its steps, and the veil's gradients and the cards' and logo's blurred shadows were
// computed anew every time, though they never change while the photo moves. Here each is
// painted once per size on a canvas, from the values the style gives, and shown as that
// canvas or an image made of it, which a step only copies (ui/css/decorados.css). Until it is
// ready, or where a canvas cannot be had, an element keeps the style's own gradient or
// shadow: the same look.

const Decorados = (function () {
  const { nada } = Formato;

  var decorados = { vistos: new WeakMap(), observador: null };

  function lienzo(ancho, alto, c) {
    var escala = window.devicePixelRatio || 1;
    c = c || document.createElement('canvas');
    c.width = Math.max(1, Math.round(ancho * escala));
    c.height = Math.max(1, Math.round(alto * escala));
    var x = c.getContext('2d');
    if (!x) return null;
    x.scale(c.width / ancho, c.height / alto);
    return x;
  }

  // The image takes the style's place once decoded, so that no frame shows neither.
  function mostrarPintado(el, x, margen) {
    var url = x.canvas.toDataURL('image/png');
    // Its pixels go now, not when the collector comes across the canvas.
    x.canvas.width = 0;
    x.canvas.height = 0;
    var visto = decorados.vistos.get(el);
    visto.url = url;
    var img = new Image();
    img.src = url;
    img.decode().then(function () {
      // A later size's image may have been made meanwhile.
      if (visto.url !== url) return;
      el.style.setProperty('--pintada', 'url("' + url + '")');
      if (margen) el.style.setProperty('--pintada-margen', margen);
      el.classList.add('pintada');
    }, nada);
  }

  // The veil: the same three gradients as its style, the last listed at the bottom. The
  // ellipse is the style's farthest-corner one, with the proportions of its farthest sides.
  // The veil is as large as the view: its canvas is shown itself, one copy of its pixels,
  // where an image would also keep its encoded text and file. At its full size: stretched
  // from half, a step of the drift costs some 5 % more.
  function pintarVelo(el, sinSombra, ancho, alto) {
    var c = el.querySelector('canvas') || document.createElement('canvas');
    var x = lienzo(ancho, alto, c);
    if (!x) return;
    var tono = 'rgba(7, 8, 12, ';
    var cx = ancho * 0.75, cy = alto * 0.3;
    var rx = Math.SQRT2 * Math.max(cx, ancho - cx), ry = Math.SQRT2 * Math.max(cy, alto - cy);
    x.save();
    x.translate(cx, cy);
    x.scale(1, ry / rx);
    var radial = x.createRadialGradient(0, 0, 0, 0, 0, rx);
    radial.addColorStop(0, tono + '0)');
    radial.addColorStop(0.3, tono + '0)');
    radial.addColorStop(1, tono + '0.55)');
    x.fillStyle = radial;
    x.fillRect(-cx, -cy * rx / ry, ancho, alto * rx / ry);
    x.restore();
    var abajo = x.createLinearGradient(0, alto, 0, 0);
    abajo.addColorStop(0, tono + '0.95)');
    abajo.addColorStop(0.45, tono + '0)');
    x.fillStyle = abajo;
    x.fillRect(0, 0, ancho, alto);
    var lado = x.createLinearGradient(0, 0, ancho, 0);
    lado.addColorStop(0, tono + '0.97)');
    lado.addColorStop(0.7, tono + '0.35)');
    lado.addColorStop(1, tono + '0.55)');
    x.fillStyle = lado;
    x.fillRect(0, 0, ancho, alto);
    if (!c.parentNode) el.appendChild(c);
    el.classList.add('pintada');
  }

  // One shadow of the computed style ("color Xpx Ypx Bpx [Spx]" or "drop-shadow(...)"), or
  // null for any other (several, inset): that one stays the style's.
  function leerSombra(texto) {
    var m = /^(?:drop-shadow\()?(rgba?\([^)]*\)) (-?[\d.]+)px (-?[\d.]+)px ([\d.]+)px(?: (-?[\d.]+)px)?\)?$/.exec(texto || '');
    if (!m || Number(m[5] || 0) !== 0) return null;
    return { color: m[1], x: Number(m[2]), y: Number(m[3]), desenfoque: Number(m[4]) };
  }

  // What a shadow of blur B reaches beyond its box: three standard deviations (B / 2).
  function alcance(s) { return Math.ceil(1.5 * s.desenfoque) + 1; }

  function pintarSombraImagen(s, ancho, alto, dibujar) {
    var a = alcance(s);
    var arriba = Math.max(0, a - s.y), abajo = a + Math.max(0, s.y);
    var lados = a + Math.abs(s.x);
    var x = lienzo(ancho + 2 * lados, alto + arriba + abajo);
    if (!x) return null;
    // The shape is drawn far outside the canvas: only its shadow falls inside. A canvas
    // shadow's offset and blur are in the canvas's pixels, not scaled with the drawing.
    var lejos = 4 * (ancho + 2 * lados) + 1000;
    var escala = x.getTransform().a;
    x.translate(lados, arriba);
    x.shadowColor = s.color;
    x.shadowBlur = s.desenfoque * escala;
    x.shadowOffsetX = (s.x + lejos) * escala;
    x.shadowOffsetY = s.y * escala;
    x.translate(-lejos, 0);
    dibujar(x);
    x.translate(lejos, 0);
    x.shadowColor = 'transparent';
    return { x: x, arriba: arriba, abajo: abajo, lados: lados };
  }

  // A card's box shadow: drawn only outside its border box, as the style draws it.
  function pintarSombraCaja(el, s, ancho, alto) {
    var estilo = getComputedStyle(el);
    var radios = ['borderTopLeftRadius', 'borderTopRightRadius', 'borderBottomRightRadius', 'borderBottomLeftRadius']
      .map(function (r) { return parseFloat(estilo[r]) || 0; });
    var caja = function (x) { x.beginPath(); x.roundRect(0, 0, ancho, alto, radios); x.fill(); };
    var p = pintarSombraImagen(s, ancho, alto, caja);
    if (!p) return;
    p.x.globalCompositeOperation = 'destination-out';
    caja(p.x);
    // The image is laid around the padding box, where a positioned child starts.
    var borde = ['borderTopWidth', 'borderRightWidth', 'borderBottomWidth', 'borderLeftWidth']
      .map(function (b) { return parseFloat(estilo[b]) || 0; });
    mostrarPintado(el, p.x, [p.arriba, p.lados, p.abajo, p.lados].map(function (m, i) { return m + borde[i] + 'px'; }).join(' '));
  }

  // The logo's drop shadow, under the picture as the filter puts it. A drop shadow's blur is
  // its standard deviation, a canvas shadow's twice that.
  function pintarSombraLogo(el, s, ancho, alto) {
    if (!el.complete || !el.naturalWidth) return;
    var doble = { color: s.color, x: s.x, y: s.y, desenfoque: 2 * s.desenfoque };
    var p = pintarSombraImagen(doble, ancho, alto, function (x) {
      x.imageSmoothingQuality = 'high';
      x.drawImage(el, 0, 0, ancho, alto);
    });
    if (p) mostrarPintado(el, p.x, p.arriba + 'px ' + p.lados + 'px ' + p.abajo + 'px');
  }

  function pintarDecorado(el, ancho, alto) {
    var visto = decorados.vistos.get(el);
    if (!visto || !(ancho > 0 && alto > 0)) return;
    if (visto.ancho === ancho && visto.alto === alto) return;
    visto.ancho = ancho;
    visto.alto = alto;
    visto.pintar(el, visto.sombra, ancho, alto);
  }

  function observarDecorado(el, pintar, sombra) {
    if (decorados.vistos.has(el)) return;
    decorados.vistos.set(el, { pintar: pintar, sombra: sombra });
    decorados.observador.observe(el);
  }

  function arrancarDecorados() {
    if (typeof ResizeObserver === 'undefined' || !lienzo(1, 1) || !CanvasRenderingContext2D.prototype.roundRect) return;
    decorados.observador = new ResizeObserver(function (entradas) {
      entradas.forEach(function (e) {
        var caja = e.borderBoxSize && e.borderBoxSize[0];
        pintarDecorado(e.target, caja ? caja.inlineSize : e.contentRect.width, caja ? caja.blockSize : e.contentRect.height);
      });
    });
    observarDecorado(document.querySelector('#v-inicio .fondo-velo'), pintarVelo);
    document.querySelectorAll('#v-inicio .tarjeta').forEach(function (el) {
      var s = leerSombra(getComputedStyle(el).boxShadow);
      if (s) observarDecorado(el, pintarSombraCaja, s);
    });
    var logo = document.querySelector('#v-inicio .logo');
    var sombraLogo = leerSombra(getComputedStyle(logo).filter);
    if (!sombraLogo) return;
    var observarLogo = function () { observarDecorado(logo, pintarSombraLogo, sombraLogo); };
    if (logo.complete && logo.naturalWidth) observarLogo();
    else logo.addEventListener('load', observarLogo, { once: true });
  }

  return { arrancar: arrancarDecorados };
})();
