// The layer transform's maths: defaults, and where points of a layer land
// (about the canvas centre, then moved; positive degrees turn clockwise with y down).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normTransform, layerTransformMatrix, applyMatrix } from '../../public/js/features/transform-layer.js';

test('missing, zero and non-number values fall back to the defaults', () => {
  assert.deepEqual(normTransform({}), { dx: 0, dy: 0, scale: 1, rotate: 0, flipX: false, flipY: false });
  assert.deepEqual(normTransform({ scale: 0, dx: NaN, dy: 'x', rotate: Infinity }), { dx: 0, dy: 0, scale: 1, rotate: 0, flipX: false, flipY: false });
  assert.deepEqual(normTransform({ scale: 2, dx: 5, dy: -3, rotate: 45, flipX: 1, flipY: '' }), { dx: 5, dy: -3, scale: 2, rotate: 45, flipX: true, flipY: false });
});

test('points of a 200 x 100 layer land where the transform puts them', () => {
  const W = 200, H = 100;
  const cases = [
    ['identity', {}, [10, 20], [10, 20]],
    ['move', { dx: 15, dy: -5 }, [10, 20], [25, 15]],
    ['scale 0 keeps the size', { scale: 0 }, [10, 20], [10, 20]],
    ['scale 2 about the centre', { scale: 2 }, [110, 60], [120, 70]],
    ['scale 0.5 about the centre', { scale: 0.5 }, [0, 0], [50, 25]],
    // clockwise on screen: a point right of the centre goes below it
    ['rotate 90 clockwise', { rotate: 90 }, [110, 50], [100, 60]],
    ['rotate 90: top-left corner', { rotate: 90 }, [0, 0], [150, -50]],
    ['rotate -90', { rotate: -90 }, [110, 50], [100, 40]],
    ['rotate 180', { rotate: 180 }, [0, 0], [200, 100]],
    ['flip across', { flipX: true }, [10, 20], [190, 20]],
    ['flip down', { flipY: true }, [10, 20], [10, 80]],
    ['flip, then turn, then move', { flipX: true, rotate: 90, dx: 3 }, [110, 50], [103, 40]],
    ['scale, turn and move together', { scale: 2, rotate: 90, dx: -10, dy: 10 }, [105, 50], [90, 70]],
  ];
  for (const [name, t, p, want] of cases) {
    const got = applyMatrix(layerTransformMatrix(W, H, t), p[0], p[1]);
    assert.ok(Math.abs(got[0] - want[0]) < 1e-9 && Math.abs(got[1] - want[1]) < 1e-9, `${name}: ${got} != ${want}`);
  }
  // quarter turns are exact, so pixels map onto pixels
  assert.deepEqual(layerTransformMatrix(W, H, { rotate: 90 }).slice(0, 4), [0, 1, -1, 0]);
});
