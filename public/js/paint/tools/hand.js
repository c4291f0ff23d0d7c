// Hand: every press with it pans the view (the input routing does that), so it has no operations.
export const handTool = {};
