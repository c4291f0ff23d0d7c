// Hands a file to the web view's download (the desktop window saves it into
// the download folder, a browser asks where).

const RELEASE_AFTER = 10000; // ms the temporary object URL is kept

// Offers blob as a download named fileName.
export function downloadBlob(blob, fileName) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  a.style.display = 'none';
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER);
}
