export { perform, jobsAtOnce, endPictureWorkers, pictureWorkers, reportRenderer, MAX_WORKERS } from './pool.js';
export { inOrder } from './in-order.js';
