// The example project; the same data ships as demo.json. The bundler inlines it.
import data from './demo.json';

export const DEMO = Object.freeze(data);
export default DEMO;
