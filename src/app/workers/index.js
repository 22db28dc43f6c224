export { perform, jobsAtOnce, pictureWorkers, MAX_WORKERS } from './pool.js';
export { inOrder } from './in-order.js';
