// Makes the open document an A4 painting of `paintingLayers` layers with
// soft shapes on each, not saved yet, named `paintingName` (set both first).
const project = await import('/js/core/project.js');
const documentOps = await import('/js/core/document.js');
const { state } = await import('/js/state.js');
const doc = project.newDoc(paintingName, 2480, 3508, '#ffffff');
for (let i = doc.layers.length; i < paintingLayers; i++) doc.layers.push(documentOps.makeLayer('Layer ' + (i + 1)));
doc.layers.forEach((layer, i) => {
  const ctx = documentOps.cv(layer).getContext('2d');
  for (let k = 0; k < 12; k++) {
    const x = ((i * 7 + k * 13) % 23) * 110, y = ((i * 5 + k * 11) % 31) * 115;
    const g = ctx.createRadialGradient(x, y, 10, x, y, 300);
    g.addColorStop(0, `hsla(${(i * 37 + k * 29) % 360}, 70%, 50%, 0.9)`);
    g.addColorStop(1, 'hsla(0, 0%, 0%, 0)');
    ctx.fillStyle = g;
    ctx.fillRect(x - 300, y - 300, 600, 600);
  }
});
state.dirty = true;
document.getElementById('projName').value = paintingName;
