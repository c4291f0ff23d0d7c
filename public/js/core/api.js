// Request helpers for the local server: JSON in and out, failures as errors.

// What a successful reply that does not parse as JSON is told as, before the parser's message.
export const NOT_JSON = 'The server sent a reply that isn\'t valid JSON: ';

// Performs a request; returns the body (JSON when the reply says so, else text).
// A status outside 200..299 throws an Error carrying the server's "error" text,
// or the status text when the reply has none.
export async function api(url, options) {
  const res = await fetch(url, options);
  const type = res.headers.get('Content-Type') || '';
  let body;
  if (type.includes('json')) {
    const text = await res.text();
    try {
      body = text ? JSON.parse(text) : null;
    } catch (e) {
      if (res.ok) throw new Error(NOT_JSON + e.message);
      body = text;
    }
  } else {
    body = await res.text();
  }
  if (res.status < 200 || res.status > 299) {
    const msg = body && typeof body === 'object' && typeof body.error === 'string' && body.error
      ? body.error
      : (res.statusText || 'HTTP ' + res.status);
    const err = new Error(msg);
    err.status = res.status;
    throw err;
  }
  return body;
}

// POSTs body as JSON through api.
export function postJSON(url, body, options) {
  return api(url, {
    ...options,
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(options && options.headers) },
    body: JSON.stringify(body),
  });
}
